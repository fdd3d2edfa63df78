// The six text patterns that detection and the writers share.
//
// Each accessor returns the one process-wide pattern of that name:
//   word_regex()            one word: a run of one of eight scripts, a single
//                           Han, Hiragana or Katakana character, or a run of
//                           letters of any script, tried in that order
//   token_regex()           one token of running text: leading white space, a
//                           word as above (whose last alternative also takes
//                           apostrophes and hyphen-minus), then trailing
//                           numbers or punctuation and white space
//   whitespace_regex()      a run of Unicode white space
//   number_regex()          one number character (Nd, Nl or No)
//   leading_number_regex()  decimal digits and white space at the very start
//   punctuation_regex()     one punctuation character (any P category)
// `source()` gives each pattern's text in regular-expression notation.
//
// Semantics are those of a backtracking regular-expression engine: at a
// position the first alternative that matches wins (not the longest),
// repetition is greedy, and a search for all matches yields non-overlapping
// matches from left to right, each search resuming where the last match ended.
// Script classes select by the Unicode Script property (not
// Script_Extensions), so characters of script Common or Inherited, such as
// the danda U+0964 or the prolonged sound mark U+30FC, belong to none of the
// scripts. Character data is Unicode 16.0. No pattern matches the empty text.
//
// The patterns are hand-written scanners over a generated property table, not
// compiled expressions: the word pattern runs over every text that is
// detected, and the scanners need neither scratch space nor allocation. They
// are constant data, so "building" one on first use costs nothing.
//
// Offsets are byte offsets into the UTF-8 text and always fall on character
// boundaries. Text is expected to be valid UTF-8 (every caller's text comes
// from a Python str or a checked file); invalid bytes never cause reads
// outside the text, but how they are matched is unspecified.
//
// Thread-safety: patterns are immutable and may be used from any number of
// threads at once.
//
// Example:
//   for (PatternMatch m : word_regex().matches(text)) {
//     words.emplace_back(text.substr(m.start, m.end - m.start));
//   }
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace tavelo {

// One match: the bytes [start, end) of the searched text.
struct PatternMatch {
  std::size_t start;
  std::size_t end;

  std::size_t size() const noexcept { return end - start; }
  std::string_view in(std::string_view text) const noexcept {
    return text.substr(start, end - start);
  }
  friend bool operator==(const PatternMatch&, const PatternMatch&) = default;
};

class TextPattern {
 public:
  // Finds the leftmost match that starts at byte `from` or later (a position
  // on a character boundary, at most text.size()); `^` still means the start
  // of `text`. Returns false when there is none.
  using FindFunction = bool (*)(std::string_view text, std::size_t from,
                                PatternMatch* match) noexcept;

  // Forward iteration over all matches of one text; see matches().
  class MatchIterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = PatternMatch;
    using difference_type = std::ptrdiff_t;
    using pointer = const PatternMatch*;
    using reference = const PatternMatch&;

    MatchIterator() = default;
    reference operator*() const noexcept { return match_; }
    pointer operator->() const noexcept { return &match_; }
    MatchIterator& operator++() noexcept {
      done_ = !find_(text_, match_.end, &match_);
      return *this;
    }
    void operator++(int) noexcept { ++*this; }
    friend bool operator==(const MatchIterator& it, std::default_sentinel_t) noexcept {
      return it.done_;
    }

   private:
    friend class TextPattern;
    MatchIterator(FindFunction find, std::string_view text) noexcept
        : find_(find), text_(text), done_(!find(text, 0, &match_)) {}

    FindFunction find_ = nullptr;
    std::string_view text_;
    PatternMatch match_{0, 0};
    bool done_ = true;
  };

  struct MatchRange {
    MatchIterator first;
    MatchIterator begin() const noexcept { return first; }
    std::default_sentinel_t end() const noexcept { return {}; }
  };

  constexpr TextPattern(std::string_view source, FindFunction find) noexcept
      : source_(source), find_(find) {}
  TextPattern(const TextPattern&) = delete;
  TextPattern& operator=(const TextPattern&) = delete;

  // The pattern in regular-expression notation.
  std::string_view source() const noexcept { return source_; }

  // All non-overlapping matches of `text`, left to right. The range borrows
  // `text`; it allocates nothing.
  MatchRange matches(std::string_view text) const noexcept {
    return MatchRange{MatchIterator(find_, text)};
  }

  // Calls fn(PatternMatch) for every match, left to right.
  template <class Fn>
  void for_each_match(std::string_view text, Fn&& fn) const {
    PatternMatch match{0, 0};
    std::size_t from = 0;
    while (find_(text, from, &match)) {
      fn(match);
      from = match.end;
    }
  }

  // The leftmost match at `from` or later (see FindFunction).
  bool find(std::string_view text, std::size_t from, PatternMatch* match) const noexcept {
    return find_(text, from, match);
  }
  bool is_match(std::string_view text) const noexcept {
    PatternMatch match;
    return find_(text, 0, &match);
  }
  std::size_t count_matches(std::string_view text) const noexcept;

  // A copy of `text` with every match (or only the first one) replaced by
  // `replacement`, taken literally.
  std::string replace_all(std::string_view text, std::string_view replacement) const;
  std::string replace_first(std::string_view text, std::string_view replacement) const;

 private:
  std::string_view source_;
  FindFunction find_;
};

const TextPattern& word_regex() noexcept;
const TextPattern& token_regex() noexcept;
const TextPattern& whitespace_regex() noexcept;
const TextPattern& number_regex() noexcept;
const TextPattern& leading_number_regex() noexcept;
const TextPattern& punctuation_regex() noexcept;

}  // namespace tavelo
