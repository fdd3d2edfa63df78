// Scanners of the six shared text patterns.
//
// Each scanner walks the UTF-8 text once, looking up every character's
// properties in the Unicode 16.0 table. The word and token patterns are
// alternations whose branches are decided by the first character alone:
// the eleven script branches are disjoint (a character has one Script value)
// and are tried before the letter run, so the branch taken is the first one
// whose class holds the first character. Nothing after the alternation can
// fail, so a backtracking engine would never revisit that choice.
#include "constant/patterns.h"

#include <cstdint>

#include "constant/internal/unicode_properties.h"

namespace tavelo {
namespace {

using internal::next_properties;
namespace u16 = internal::unicode16;

const unsigned char* bytes(std::string_view text) noexcept {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Advances `p` over characters whose properties satisfy `keep`.
template <class Keep>
const unsigned char* skip_while(const unsigned char* p, const unsigned char* end,
                                Keep keep) noexcept {
  while (p < end) {
    std::size_t length;
    if (!keep(next_properties(p, end, &length))) break;
    p += length;
  }
  return p;
}

// Finds the first character at or after `from` whose properties satisfy
// `take`; with `run`, extends the match over the following ones too.
template <bool run, class Take>
bool find_class(std::string_view text, std::size_t from, PatternMatch* match,
                Take take) noexcept {
  const unsigned char* const begin = bytes(text);
  const unsigned char* const end = begin + text.size();
  for (const unsigned char* p = begin + from; p < end;) {
    std::size_t length;
    if (take(next_properties(p, end, &length))) {
      const unsigned char* stop = p + length;
      if constexpr (run) stop = skip_while(stop, end, take);
      *match = PatternMatch{static_cast<std::size_t>(p - begin),
                            static_cast<std::size_t>(stop - begin)};
      return true;
    }
    p += length;
  }
  return false;
}

// The script branches of the word and token patterns: Han, Hiragana and
// Katakana take one character, the other eight scripts a run.
bool takes_single_character(std::uint8_t script) noexcept {
  return script == u16::kScriptHan || script == u16::kScriptHiragana ||
         script == u16::kScriptKatakana;
}

// Ends the match of a script branch that starts with a character of
// `script` whose encoding ends at `p`.
const unsigned char* end_of_script_branch(std::uint8_t script, const unsigned char* p,
                                          const unsigned char* end) noexcept {
  if (takes_single_character(script)) return p;
  return skip_while(p, end, [script](std::uint8_t props) {
    return internal::pattern_script(props) == script;
  });
}

bool find_word(std::string_view text, std::size_t from, PatternMatch* match) noexcept {
  const unsigned char* const begin = bytes(text);
  const unsigned char* const end = begin + text.size();
  for (const unsigned char* p = begin + from; p < end;) {
    std::size_t length;
    const std::uint8_t props = next_properties(p, end, &length);
    const std::uint8_t script = internal::pattern_script(props);
    const unsigned char* stop;
    if (script != 0) {
      stop = end_of_script_branch(script, p + length, end);
    } else if (internal::is_letter(props)) {
      stop = skip_while(p + length, end, internal::is_letter);
    } else {
      p += length;
      continue;
    }
    *match = PatternMatch{static_cast<std::size_t>(p - begin),
                          static_cast<std::size_t>(stop - begin)};
    return true;
  }
  return false;
}

bool find_token(std::string_view text, std::size_t from, PatternMatch* match) noexcept {
  const unsigned char* const begin = bytes(text);
  const unsigned char* const end = begin + text.size();
  const auto letter_apostrophe_or_hyphen = [](const unsigned char* p, std::uint8_t props) {
    return internal::is_letter(props) || *p == '\'' || *p == '-';
  };
  for (const unsigned char* start = begin + from; start < end;) {
    // Leading white space. No white-space character can start a word, so if
    // the word fails after the whole run, giving white space back cannot
    // help, and no later start inside the run can match either.
    const unsigned char* p = skip_while(start, end, internal::is_white_space);
    if (p == end) return false;
    std::size_t length;
    const std::uint8_t props = next_properties(p, end, &length);
    const std::uint8_t script = internal::pattern_script(props);
    if (script != 0) {
      p = end_of_script_branch(script, p + length, end);
    } else if (letter_apostrophe_or_hyphen(p, props)) {
      p += length;
      while (p < end) {
        const std::uint8_t next = next_properties(p, end, &length);
        if (!letter_apostrophe_or_hyphen(p, next)) break;
        p += length;
      }
    } else {
      start = p + length;
      continue;
    }
    p = skip_while(p, end, internal::is_number_or_punctuation);
    p = skip_while(p, end, internal::is_white_space);
    *match = PatternMatch{static_cast<std::size_t>(start - begin),
                          static_cast<std::size_t>(p - begin)};
    return true;
  }
  return false;
}

bool find_whitespace(std::string_view text, std::size_t from, PatternMatch* match) noexcept {
  return find_class<true>(text, from, match, internal::is_white_space);
}

bool find_number(std::string_view text, std::size_t from, PatternMatch* match) noexcept {
  return find_class<false>(text, from, match, internal::is_number);
}

bool find_punctuation(std::string_view text, std::size_t from,
                      PatternMatch* match) noexcept {
  return find_class<false>(text, from, match, internal::is_punctuation);
}

// Digits and white space anchored at the start of the text: a later search
// position can never match. Digits and white space are disjoint, so neither
// run can give characters to the other.
bool find_leading_number(std::string_view text, std::size_t from,
                         PatternMatch* match) noexcept {
  if (from != 0) return false;
  const unsigned char* const begin = bytes(text);
  const unsigned char* const end = begin + text.size();
  const unsigned char* digits_end = skip_while(begin, end, internal::is_decimal_digit);
  if (digits_end == begin) return false;
  const unsigned char* space_end = skip_while(digits_end, end, internal::is_white_space);
  if (space_end == digits_end) return false;
  *match = PatternMatch{0, static_cast<std::size_t>(space_end - begin)};
  return true;
}

constexpr TextPattern kWordPattern(
    "\\p{Bengali}+|\\p{Devanagari}+|\\p{Gujarati}+|\\p{Gurmukhi}+|\\p{Han}|\\p{Hangul}+|"
    "\\p{Hiragana}|\\p{Katakana}|\\p{Tamil}+|\\p{Telugu}+|\\p{Thai}+|\\p{L}+",
    find_word);
constexpr TextPattern kTokenPattern(
    "\\s*(?:\\p{Bengali}+|\\p{Devanagari}+|\\p{Gujarati}+|\\p{Gurmukhi}+|\\p{Han}|"
    "\\p{Hangul}+|\\p{Hiragana}|\\p{Katakana}|\\p{Tamil}+|\\p{Telugu}+|\\p{Thai}+|"
    "[\\p{L}'-]+)[\\p{N}\\p{P}]*\\s*",
    find_token);
constexpr TextPattern kWhitespacePattern("\\s+", find_whitespace);
constexpr TextPattern kNumberPattern("\\p{N}", find_number);
constexpr TextPattern kLeadingNumberPattern("^\\d+\\s+", find_leading_number);
constexpr TextPattern kPunctuationPattern("\\p{P}", find_punctuation);

// Shared by replace_all and replace_first: copies `text`, replacing up to
// `limit` matches.
std::string replace(const TextPattern& pattern, std::string_view text,
                    std::string_view replacement, std::size_t limit) {
  std::string out;
  std::size_t copied = 0;
  PatternMatch match;
  for (std::size_t n = 0; n < limit && pattern.find(text, copied, &match); ++n) {
    if (out.empty()) out.reserve(text.size());
    out.append(text, copied, match.start - copied);
    out.append(replacement);
    copied = match.end;
  }
  out.append(text, copied, std::string_view::npos);
  return out;
}

}  // namespace

std::size_t TextPattern::count_matches(std::string_view text) const noexcept {
  std::size_t count = 0;
  for_each_match(text, [&count](PatternMatch) { ++count; });
  return count;
}

std::string TextPattern::replace_all(std::string_view text,
                                     std::string_view replacement) const {
  return replace(*this, text, replacement, static_cast<std::size_t>(-1));
}

std::string TextPattern::replace_first(std::string_view text,
                                       std::string_view replacement) const {
  return replace(*this, text, replacement, 1);
}

const TextPattern& word_regex() noexcept { return kWordPattern; }
const TextPattern& token_regex() noexcept { return kTokenPattern; }
const TextPattern& whitespace_regex() noexcept { return kWhitespacePattern; }
const TextPattern& number_regex() noexcept { return kNumberPattern; }
const TextPattern& leading_number_regex() noexcept { return kLeadingNumberPattern; }
const TextPattern& punctuation_regex() noexcept { return kPunctuationPattern; }

}  // namespace tavelo
