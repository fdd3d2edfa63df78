// Patterns built around a character class that the user names, such as
// "\p{L}", "a-z", "a-zäöüß" or "\p{L}&&\p{Latin}" (intersection).
//
// The class text goes unchanged between the brackets of a fixed pattern and
// is read with the class syntax of our regular expressions (see
// internal/class_syntax.h: ranges, escapes, `\p{..}` properties over Unicode
// 16.0, ASCII classes such as `[:alpha:]`, nested classes and the `&&`, `--`
// and `~~` operators). Two forms exist:
//   CharClassPattern::whole(c)              "^[c]+$": the whole text is one
//                                           or more characters of the class
//   CharClassPattern::run_of_at_least(c, n) "[c]{n,}": somewhere in the text
//                                           there are n class characters in
//                                           a row
// A class that does not compile (unknown property, unbalanced bracket, ...)
// gives no pattern; callers turn that into their own messages. Class text
// that closes the class early (an unescaped `]`, as in "a]|[b") would turn
// the pattern into something other than a class, and is refused too.
//
// `$` is the very end of the text: a final line feed does not count as the
// end. Matching is case-sensitive.
//
// Thread-safety: a compiled pattern is immutable and may be shared by any
// number of threads without locking.
//
// Cost: compiling resolves the class to a code-point set and builds a
// two-stage bitmap over it (well under a millisecond, tens of kilobytes at
// most); a test decodes the text once and looks up each character in
// constant time, with no allocation and no recursion, whatever the length.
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
#include <utility>
#include <vector>

namespace tavelo {

class CharClassPattern {
 public:
  // Return null when the pattern does not compile; `error`, when given,
  // then receives the fault in the regular-expression library's debug
  // layout ("Syntax(" ... "error: Unicode property not found" ... ")").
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
  // form that means the whole text. Bytes that do not form a character are
  // not in any class.
  bool is_match(std::string_view text) const noexcept;

  // The class: whether it holds `c`, and all of it as sorted, disjoint,
  // inclusive ranges of scalar values.
  bool contains(char32_t c) const noexcept;
  std::vector<std::pair<char32_t, char32_t>> ranges() const;

 private:
  struct Engine;
  CharClassPattern(std::string source, std::unique_ptr<Engine> engine);
  static std::unique_ptr<CharClassPattern> compile(std::string source, std::size_t class_start,
                                                   std::size_t class_end, unsigned outer_depth,
                                                   std::string* error);

  std::string source_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tavelo
