// Per-character Unicode 16.0 properties for the text scanners, and a UTF-8
// decoder that reads them.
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
#include <string>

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

// What next_code_point gives for a byte that does not start a sequence.
inline constexpr char32_t kNotACharacter = 0x110000;

// Decodes the character at `p` (p < end); `*length` receives its length in
// bytes (1 to 4). Text is expected to be valid UTF-8; a byte that cannot
// start a sequence, or a sequence cut off by `end`, counts as one character
// of length 1, kNotACharacter, so a scan never reads past `end`. Continuation
// bytes are not checked.
inline char32_t next_code_point(const unsigned char* p, const unsigned char* end,
                                std::size_t* length) noexcept {
  const unsigned lead = p[0];
  *length = 1;
  if (lead < 0x80) return lead;
  const std::ptrdiff_t available = end - p;
  if (lead < 0xC2) return kNotACharacter;
  if (lead < 0xE0) {
    if (available < 2) return kNotACharacter;
    *length = 2;
    return ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  }
  if (lead < 0xF0) {
    if (available < 3) return kNotACharacter;
    *length = 3;
    return ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  }
  if (lead > 0xF4 || available < 4) return kNotACharacter;
  *length = 4;
  return ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
         (p[3] & 0x3Fu);
}

// The first byte of the character that ends right before `p` (begin < p):
// at most three continuation bytes are stepped over.
inline const unsigned char* previous_lead(const unsigned char* begin,
                                          const unsigned char* p) noexcept {
  const unsigned char* lead = p - 1;
  while (lead > begin && (*lead & 0xC0) == 0x80 && p - lead < 4) --lead;
  return lead;
}

// Writes `c` (a scalar value) in UTF-8 at `w`; returns the position after
// it (at most four bytes on).
inline char* write_utf8(char32_t c, char* w) noexcept {
  if (c < 0x80) {
    *w++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *w++ = static_cast<char>(0xC0 | (c >> 6));
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *w++ = static_cast<char>(0xE0 | (c >> 12));
    *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *w++ = static_cast<char>(0xF0 | (c >> 18));
    *w++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *w++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return w;
}

inline void append_utf8(char32_t c, std::string* out) {
  char bytes[4];
  out->append(bytes, static_cast<std::size_t>(write_utf8(c, bytes) - bytes));
}

// Decodes the character at `p` like next_code_point and returns its property
// byte; a byte that does not start a sequence has no properties.
inline std::uint8_t next_properties(const unsigned char* p, const unsigned char* end,
                                    std::size_t* length) noexcept {
  if (p[0] < 0x80) {
    *length = 1;
    return unicode16::kStage2[p[0]];  // block 0 holds U+0000..U+00FF
  }
  return unicode_properties(next_code_point(p, end, length));
}

}  // namespace tavelo::internal
