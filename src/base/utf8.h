// UTF-8: the one decoder, encoder and validator of the project.
//
// Well-formed UTF-8 is Unicode's: each scalar value in its shortest form, no
// surrogates (U+D800..U+DFFF), nothing above U+10FFFF.
//
// The one rule for ill-formed input. A position where no well-formed sequence
// starts begins an ill-formed unit: its maximal subpart, the longest run of
// bytes there that begins some well-formed sequence, and at least one byte
// (Unicode's recommended practice; Python's "replace" and Rust's lossy
// decoding count the same units). The checking functions below accept any
// bytes and follow this rule: `utf8_sequence_length` measures the unit,
// `is_valid_utf8` refuses any text with one, `decode_utf8` reads one as
// kInvalidScalar and steps over it.
//
// The unchecked functions (`utf8_char_width`, `decode_valid_utf8`) are for
// text the caller guarantees well-formed, and they are the ones for hot paths.
// Every text that reaches detection or training is: it comes from a Python
// str (whose UTF-8 form is always well-formed) or is validated where it
// enters (corpus lines, data files, pickled strings). Given ill-formed text
// they look at lead bytes only; they never read past the end and always
// advance, but what they decode there is no character of the text.
//
// Everything here is a plain function of its arguments: no state, any thread.
//
//   std::string_view text = "\xC3\xA9t\xC3";  // "ét" and a cut-off sequence
//   std::size_t pos = 0;
//   decode_utf8(text, pos);  // U+00E9, pos == 2
//   decode_utf8(text, pos);  // 't', pos == 3
//   decode_utf8(text, pos);  // kInvalidScalar, pos == 4
//   std::string out;
//   append_utf8(out, U'\u00DF');  // "\xC3\x9F"
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavelo {

// What `decode_utf8` reads for an ill-formed unit: one above the last scalar
// value, so no character table holds it.
inline constexpr char32_t kInvalidScalar = 0x110000;

// True for a continuation byte (10xxxxxx), which never starts a character.
constexpr bool is_utf8_continuation(unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

// Unchecked: the length of the sequence whose lead byte is `lead`, read from
// the lead alone (any byte below 0xC0, a stray continuation byte included,
// counts as one, so walks always move forward).
constexpr std::size_t utf8_char_width(unsigned char lead) noexcept {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Unchecked: decodes the character at `p` (p < end) of well-formed text;
// `*length` receives its length in bytes. Only the lead byte is checked, so
// that scans never read past `end`: a byte that cannot start a sequence, or a
// sequence cut off by `end`, reads as kInvalidScalar of length 1; continuation
// bytes are taken as they are.
inline char32_t decode_valid_utf8(const unsigned char* p, const unsigned char* end,
                                  std::size_t* length) noexcept {
  const unsigned lead = p[0];
  *length = 1;
  if (lead < 0x80) return lead;
  const std::ptrdiff_t available = end - p;
  if (lead < 0xC2) return kInvalidScalar;
  if (lead < 0xE0) {
    if (available < 2) return kInvalidScalar;
    *length = 2;
    return ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
  }
  if (lead < 0xF0) {
    if (available < 3) return kInvalidScalar;
    *length = 3;
    return ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
  }
  if (lead > 0xF4 || available < 4) return kInvalidScalar;
  *length = 4;
  return ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) |
         (p[3] & 0x3Fu);
}

// The same at `pos` (below `text.size()`), advancing `pos` past the character.
inline char32_t decode_valid_utf8(std::string_view text, std::size_t& pos) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  std::size_t length;
  const char32_t c = decode_valid_utf8(p, p + (text.size() - pos), &length);
  pos += length;
  return c;
}

// Checked: the length (1 to 4) of the well-formed sequence that starts at `p`
// (p < end), or 0 when none does; `*unit` then receives the length of the
// ill-formed unit there (1 to 3), the bytes one replacement stands for.
inline std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end,
                                        std::size_t* unit) noexcept {
  const auto byte = [&](std::ptrdiff_t k) -> unsigned { return p + k < end ? p[k] : 0x100u; };
  const unsigned lead = p[0];
  *unit = 1;
  if (lead < 0x80) return 1;
  std::size_t length;
  // The allowed range of the second byte narrows for the leads whose
  // encodings would otherwise be overlong, surrogates or above U+10FFFF.
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned b = byte(static_cast<std::ptrdiff_t>(k));
    const bool ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) {
      *unit = k;
      return 0;
    }
  }
  return length;
}

// Checked: true when all of `text` is well-formed.
bool is_valid_utf8(std::string_view text) noexcept;
bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept;

// Checked: decodes the character at `pos` (below `text.size()`) and advances
// `pos` past it, or past the ill-formed unit there, for which it gives
// kInvalidScalar.
inline char32_t decode_utf8(std::string_view text, std::size_t& pos) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  std::size_t unit = 0;
  const std::size_t length = utf8_sequence_length(p, p + (text.size() - pos), &unit);
  if (length == 0) {
    pos += unit;
    return kInvalidScalar;
  }
  return decode_valid_utf8(text, pos);
}

// Writes the UTF-8 form of `c`, a scalar value, at `w` (room for 4 bytes) and
// returns the position after it.
constexpr char* encode_utf8(char32_t c, char* w) noexcept {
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

// Appends the UTF-8 form of `c`, a scalar value, to `out`.
inline void append_utf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, static_cast<std::size_t>(encode_utf8(c, bytes) - bytes));
}

}  // namespace tavelo
