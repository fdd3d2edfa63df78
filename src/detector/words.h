// The words of a text as detection sees them: trimmed, lower-cased with the
// full Unicode mapping, then every match of the word pattern. The detector
// scores these words, and the most-common n-grams writer counts the same ones.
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
