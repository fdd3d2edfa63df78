// The words of a text as detection sees them: trimmed, lower-cased with the
// full Unicode mapping, then every match of the word pattern (patterns.h).
// The detector scores these words, and the most-common n-grams writer counts
// the same ones.
//
// Cost: one copy of the text (the lower-cased form) and one vector of views.
// Thread-safety: `extract_words` keeps no state; a `Words` is the scratch of
// one thread at a time.
//
//   Words words;
//   extract_words("  Guten Morgen!", words);  // words.list: "guten", "morgen"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo {

// The text trimmed and lower-cased once, and the matches of the word pattern
// as views into that copy.
struct Words {
  std::string prepared;
  std::vector<std::string_view> list;

  Words() = default;
  Words(const Words&) = delete;  // the views point into `prepared`
  Words& operator=(const Words&) = delete;
  Words(Words&&) = delete;
  Words& operator=(Words&&) = delete;

  std::size_t size() const noexcept { return list.size(); }
  bool empty() const noexcept { return list.empty(); }
  auto begin() const noexcept { return list.begin(); }
  auto end() const noexcept { return list.end(); }
};

// Fills `words` from `text`: trim, lower-case, all matches of the word pattern.
void extract_words(std::string_view text, Words& words);

}  // namespace tavelo
