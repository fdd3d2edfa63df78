/*
 * Compiles a character class that sits inside a fixed pattern text into a code-point set and a
 * lookup table, then tests UTF-8 text against that table directly instead of running a general
 * matcher. `whole` and `run_of_at_least` build the pattern text, work out the byte offset just
 * past the class's closing bracket, and pass both to `compile`. `compile` parses and resolves the
 * class with `compile_bracketed_class` and, on failure, formats the error with
 * `syntax_error_debug`. `compile` always produces the whole form; the run form is set afterwards
 * by clearing `whole` and storing `min_run`, and `is_match` branches on those two fields.
 */
#include "constant/char_class.h"

#include "constant/internal/class_syntax.h"
#include "constant/internal/code_point_set.h"
#include "constant/internal/unicode_properties.h"

namespace tavelo {

// The set is kept for `ranges()` and the table for lookups. `whole` is true for "^[c]+$" and false
// for "[c]{n,}"; `min_run` is 0 in the whole form.
struct CharClassPattern::Engine {
  internal::CodePointSet set;
  internal::CodePointTable table;
  bool whole;
  unsigned min_run;  // run form: the run length
};

CharClassPattern::CharClassPattern(std::string source, std::unique_ptr<Engine> engine)
    : source_(std::move(source)), engine_(std::move(engine)) {}

CharClassPattern::~CharClassPattern() = default;

std::unique_ptr<CharClassPattern> CharClassPattern::compile(std::string source,
                                                            std::size_t class_start,
                                                            std::size_t class_end,
                                                            unsigned outer_depth,
                                                            std::string* error) {
  internal::ClassCompileResult result =
      internal::compile_bracketed_class(source, class_start, class_end, outer_depth);
  if (!result.set) {
    if (error != nullptr) *error = internal::syntax_error_debug(source, result.error);
    return nullptr;
  }
  internal::CodePointTable table(*result.set);
  // Every compiled pattern starts in the whole form; `run_of_at_least` switches its own result to
  // the run form.
  auto engine = std::make_unique<Engine>(Engine{std::move(*result.set), std::move(table), true, 0});
  return std::unique_ptr<CharClassPattern>(
      new CharClassPattern(std::move(source), std::move(engine)));
}

std::unique_ptr<CharClassPattern> CharClassPattern::whole(std::string_view char_class,
                                                          std::string* error) {
  // Built by appending: GCC 12 at -O3 warns (falsely) about overlapping
  // copies in `"literal" + std::string`.
  std::string source = "^[";
  source.append(char_class).append("]+$");
  // Around the class: the sequence of `^`, the repetition and `$`, and the
  // repetition itself, two levels of nesting.
  const std::size_t class_end = source.size() - 2;
  return compile(std::move(source), 1, class_end, 2, error);
}

std::unique_ptr<CharClassPattern> CharClassPattern::run_of_at_least(
    std::string_view char_class, unsigned min_run, std::string* error) {
  std::string source = "[";
  source.append(char_class).append("]{").append(std::to_string(min_run)).append(",}");
  // For "[ab]{3,}" this is 1 + 2 + 1 = 4, the `{` just past the closing `]`.
  const std::size_t class_end = 1 + char_class.size() + 1;
  // Around the class: the repetition, one level.
  std::unique_ptr<CharClassPattern> pattern = compile(std::move(source), 0, class_end, 1, error);
  if (pattern) {
    pattern->engine_->whole = false;
    pattern->engine_->min_run = min_run;
  }
  return pattern;
}

bool CharClassPattern::is_match(std::string_view text) const noexcept {
  const internal::CodePointTable& table = engine_->table;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  const unsigned min_run = engine_->min_run;
  // "[c]{0,}" matches any text, including the empty one, without decoding anything.
  if (!engine_->whole && min_run == 0) return true;
  if (engine_->whole) {
    // The whole form: one or more characters, all in the class.
    if (p == end) return false;
    while (p < end) {
      std::size_t length;
      // Each step decodes one character and advances by its byte length; the first character
      // outside the class rejects the whole text.
      if (!table.contains(decode_valid_utf8(p, end, &length))) return false;
      p += length;
    }
    return true;
  }
  // `run` counts consecutive class characters and resets on any other. With class "a-z", n = 3 and
  // "ab1cde": a→1, b→2, '1'→0, c→1, d→2, e→3, so the match succeeds at 'e'.
  unsigned run = 0;
  while (p < end) {
    std::size_t length;
    if (table.contains(decode_valid_utf8(p, end, &length))) {
      if (++run >= min_run) return true;
    } else {
      run = 0;
    }
    p += length;
  }
  return false;
}

bool CharClassPattern::contains(char32_t c) const noexcept { return engine_->table.contains(c); }

std::vector<std::pair<char32_t, char32_t>> CharClassPattern::ranges() const {
  std::vector<std::pair<char32_t, char32_t>> out;
  // Each range of the set becomes an inclusive (first, last) pair, in the set's own order.
  for (const auto& r : engine_->set.ranges()) out.emplace_back(r.first, r.last);
  return out;
}

}  // namespace tavelo
