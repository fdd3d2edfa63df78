/*
 * Validates whole texts sequence by sequence with the checked measure `utf8_sequence_length`.
 */
#include "base/utf8.h"

namespace tavelo {

bool is_valid_utf8(std::string_view text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    std::size_t unit;
    const std::size_t length = utf8_sequence_length(p, end, &unit);
    // The first ill-formed unit refuses the whole text; an empty text is valid.
    if (length == 0) return false;
    p += length;
  }
  return true;
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept {
  return is_valid_utf8(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tavelo
