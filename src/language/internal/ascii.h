// ASCII-only case folding, shared by the parsers of language names and codes.
//
// The parsers accept the letters A to Z in either case and nothing else: every
// other byte, including each byte of a multi-byte UTF-8 character, is compared
// as it is, so no Unicode case mapping can turn a non-ASCII text into a match.
#pragma once

#include <string_view>

namespace tavelo::internal {

constexpr char ascii_lower(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares `text` folded to lower case with `name`, folded the same way.
// Three-way result like `std::string_view::compare`, by unsigned bytes.
constexpr int compare_ascii_folded(std::string_view text, std::string_view name) noexcept {
  const std::size_t n = text.size() < name.size() ? text.size() : name.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(ascii_lower(text[i]));
    const auto b = static_cast<unsigned char>(ascii_lower(name[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  if (text.size() == name.size()) return 0;
  return text.size() < name.size() ? -1 : 1;
}

}  // namespace tavelo::internal
