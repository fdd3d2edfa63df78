// Patterns built around a character class that the user names, such as
// "\p{L}", "a-z", "a-zäöüß" or "\p{L}&&\p{Latin}" (intersection).
//
// The class text goes unchanged between the brackets of a fixed pattern and
// is compiled with ICU's regular-expression engine, whose class syntax covers
// ranges, `\p{..}` properties (a bare script name means the Script property),
// nested classes and the `&&` and `--` operators. Two forms exist:
//   CharClassPattern::whole(c)              "^[c]+$": the whole text is one
//                                           or more characters of the class
//   CharClassPattern::run_of_at_least(c, n) "[c]{n,}": somewhere in the text
//                                           there are n class characters in
//                                           a row
// A class that does not compile (unknown property, unbalanced bracket, ...)
// gives no pattern; callers turn that into their own messages.
//
// `$` is matched as the very end of the text only: a final line feed does
// not count as the end. Matching is case-sensitive.
//
// Thread-safety: a compiled pattern is immutable and may be shared by any
// number of threads; each test borrows a matcher from the pattern's own small
// pool (guarded by a mutex) or makes a new one.
//
// Cost: compiling costs microseconds; a test costs a short lock and a
// regular-expression run over the text.
//
// Example:
//   std::string error;
//   auto pattern = CharClassPattern::whole(char_class, &error);
//   if (!pattern) stop("The character class '" + char_class + "' cannot be ...");
//   if (pattern->is_match(window)) ...
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tavelo {

class CharClassPattern {
 public:
  // Return null when the pattern does not compile; `error`, when given,
  // then receives a short description of the fault.
  static std::unique_ptr<CharClassPattern> whole(std::string_view char_class,
                                                 std::string* error = nullptr);
  static std::unique_ptr<CharClassPattern> run_of_at_least(std::string_view char_class,
                                                           unsigned min_run,
                                                           std::string* error = nullptr);

  ~CharClassPattern();
  CharClassPattern(const CharClassPattern&) = delete;
  CharClassPattern& operator=(const CharClassPattern&) = delete;

  // The pattern's text as the system names it, e.g. "^[a-z]+$".
  const std::string& source() const noexcept { return source_; }

  // Whether the pattern matches somewhere in `text` (UTF-8); for the whole
  // form that means the whole text.
  bool is_match(std::string_view text) const;

 private:
  struct Engine;
  CharClassPattern(std::string source, std::unique_ptr<Engine> engine);
  static std::unique_ptr<CharClassPattern> compile(std::string source,
                                                   std::string_view icu_source,
                                                   std::string* error);

  std::string source_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tavelo
