// Per-character Unicode 16.0 properties for the text scanners, read through
// the UTF-8 decoder of base/utf8.h.
//
// The properties come from the generated two-stage table in
// unicode16_data.h (see there for the bit layout). Lookups are two loads and
// never fail: every code point below U+110000 has a property byte, and bytes
// that do not start a well-formed UTF-8 sequence get the byte 0 ("nothing").
//
// Thread-safety: everything here is constant data and pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include "base/utf8.h"
#include "constant/internal/unicode16_data.h"

namespace tavelo::internal {

// Category classes of the low three bits.
inline constexpr std::uint8_t kCategoryMask = 7;
inline constexpr std::uint8_t kCategoryLetter = 1;
inline constexpr std::uint8_t kCategoryDecimal = 2;
inline constexpr std::uint8_t kCategoryOtherNumber = 3;
inline constexpr std::uint8_t kCategoryPunctuation = 4;
inline constexpr std::uint8_t kWhiteSpaceBit = 8;

inline std::uint8_t unicode_properties(char32_t c) noexcept {
  if (c >= unicode16::kCodePointLimit) return 0;
  const std::uint32_t block = unicode16::kStage1[c >> unicode16::kBlockShift];
  return unicode16::kStage2[(block << unicode16::kBlockShift) |
                            (c & ((1u << unicode16::kBlockShift) - 1))];
}

inline bool is_letter(std::uint8_t props) noexcept {
  return (props & kCategoryMask) == kCategoryLetter;
}
inline bool is_decimal_digit(std::uint8_t props) noexcept {
  return (props & kCategoryMask) == kCategoryDecimal;
}
inline bool is_number(std::uint8_t props) noexcept {
  const std::uint8_t category = props & kCategoryMask;
  return category == kCategoryDecimal || category == kCategoryOtherNumber;
}
inline bool is_punctuation(std::uint8_t props) noexcept {
  return (props & kCategoryMask) == kCategoryPunctuation;
}
inline bool is_number_or_punctuation(std::uint8_t props) noexcept {
  return (props & kCategoryMask) >= kCategoryDecimal;
}
inline bool is_white_space(std::uint8_t props) noexcept {
  return (props & kWhiteSpaceBit) != 0;
}
// 0 for none of the pattern scripts, else one of unicode16::kScript*.
inline std::uint8_t pattern_script(std::uint8_t props) noexcept { return props >> 4; }

// The ASCII path of next_properties reads block 0 directly.
static_assert(unicode16::kStage1[0] == 0);

// The first byte of the character that ends right before `p` (begin < p):
// at most three continuation bytes are stepped over.
inline const unsigned char* previous_lead(const unsigned char* begin,
                                          const unsigned char* p) noexcept {
  const unsigned char* lead = p - 1;
  while (lead > begin && is_utf8_continuation(*lead) && p - lead < 4) --lead;
  return lead;
}

// Decodes the character at `p` with the unchecked decoder of base/utf8.h and
// returns its property byte; a byte that does not start a sequence (read as
// kInvalidScalar) has no properties.
inline std::uint8_t next_properties(const unsigned char* p, const unsigned char* end,
                                    std::size_t* length) noexcept {
  if (p[0] < 0x80) {
    *length = 1;
    return unicode16::kStage2[p[0]];  // block 0 holds U+0000..U+00FF
  }
  return unicode_properties(decode_valid_utf8(p, end, length));
}

}  // namespace tavelo::internal
