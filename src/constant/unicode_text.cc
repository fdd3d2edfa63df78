#include "constant/unicode_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/utf8.h"
#include "constant/internal/lowercase_data.h"
#include "constant/internal/unicode_properties.h"

namespace tavelo {
namespace {

namespace lower = internal::unicode17;

constexpr char32_t kCapitalSigma = 0x3A3;

char ascii_lowercase(char c) noexcept {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool is_ascii(std::string_view text) noexcept {
  std::uint8_t any = 0;
  for (char c : text) any |= static_cast<std::uint8_t>(c);
  return any < 0x80;
}

// Decodes the character at `p` (p < end) with the checked decoder, so that a
// broken sequence is copied as it is rather than read as a character; it
// gives kInvalidScalar.
char32_t next_strict(const unsigned char* p, const unsigned char* end, std::size_t* length) {
  std::size_t pos = 0;
  const char32_t c = decode_utf8(
      std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)), pos);
  *length = pos;
  return c;
}

// The characters `c` lower-cases to, or null when it maps to itself.
const char32_t* lowercase_of(char32_t c) noexcept {
  if (c >= lower::kCodePointLimit) return nullptr;
  const std::uint32_t block = lower::kStage1[c >> lower::kBlockShift];
  const std::uint16_t index =
      lower::kStage2[(block << lower::kBlockShift) | (c & ((1u << lower::kBlockShift) - 1))];
  return index == 0 ? nullptr : lower::kTargets[index];
}

template <std::size_t N>
bool in_ranges(const char32_t (&ranges)[N][2], char32_t c) noexcept {
  const auto* it = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                    [](char32_t v, const char32_t(&r)[2]) { return v < r[0]; });
  return it != std::begin(ranges) && c <= (*(it - 1))[1];
}

// The final-sigma condition for the capital sigma at bytes [at, after) of
// `text`: skipping case-ignorable characters, a cased character comes
// before it and none comes after it. A broken byte sequence counts as a
// character that is neither.
bool is_final_sigma(const unsigned char* begin, const unsigned char* at,
                    const unsigned char* after, const unsigned char* end) noexcept {
  bool cased_before = false;
  for (const unsigned char* p = at; p > begin;) {
    const unsigned char* lead = internal::previous_lead(begin, p);
    std::size_t length;
    const char32_t c = next_strict(lead, p, &length);
    if (lead + length != p || c == kInvalidScalar) break;
    if (!in_ranges(lower::kCaseIgnorable, c)) {
      cased_before = in_ranges(lower::kCased, c);
      break;
    }
    p = lead;
  }
  if (!cased_before) return false;
  for (const unsigned char* p = after; p < end;) {
    std::size_t length;
    const char32_t c = next_strict(p, end, &length);
    if (c == kInvalidScalar) return true;
    if (!in_ranges(lower::kCaseIgnorable, c)) return !in_ranges(lower::kCased, c);
    p += length;
  }
  return true;
}

}  // namespace

std::string to_lowercase(std::string_view text) {
  std::string out;
  if (is_ascii(text)) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) out[i] = ascii_lowercase(text[i]);
    return out;
  }
  // No character's lower-case form takes more than half as many bytes again
  // as the character (U+0130: two bytes become three); the generator checks
  // this. So the output is written into a buffer of that size, cut at the end.
  out.resize(text.size() + text.size() / 2);
  char* w = out.data();
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  // Characters that stay as they are (most of them) are copied in runs:
  // [unchanged, p) is waiting to be copied.
  const unsigned char* unchanged = begin;
  const auto flush = [&](const unsigned char* upto) {
    std::memcpy(w, unchanged, static_cast<std::size_t>(upto - unchanged));
    w += upto - unchanged;
  };
  for (const unsigned char* p = begin; p < end;) {
    if (*p < 0x80) {
      if (*p >= 'A' && *p <= 'Z') {
        flush(p);
        *w++ = static_cast<char>(*p + ('a' - 'A'));
        unchanged = p + 1;
      }
      ++p;
      continue;
    }
    std::size_t length;
    const char32_t c = next_strict(p, end, &length);
    if (c == kCapitalSigma) {
      flush(p);
      w = encode_utf8(is_final_sigma(begin, p, p + length, end) ? 0x3C2 : 0x3C3, w);
      unchanged = p + length;
    } else if (const char32_t* mapped = lowercase_of(c)) {
      flush(p);
      for (int i = 0; i < 3 && mapped[i] != 0; ++i) w = encode_utf8(mapped[i], w);
      unchanged = p + length;
    }
    p += length;
  }
  flush(end);
  out.resize(static_cast<std::size_t>(w - out.data()));
  return out;
}

std::string_view trim_whitespace(std::string_view text) noexcept {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const unsigned char* first = begin;
  while (first < end) {
    std::size_t length;
    if (!internal::is_white_space(internal::next_properties(first, end, &length))) break;
    first += length;
  }
  const unsigned char* last = end;
  while (last > first) {
    const unsigned char* lead = internal::previous_lead(first, last);
    std::size_t length;
    const std::uint8_t props = internal::next_properties(lead, last, &length);
    if (lead + length != last || !internal::is_white_space(props)) break;
    last = lead;
  }
  return text.substr(static_cast<std::size_t>(first - begin),
                     static_cast<std::size_t>(last - first));
}

}  // namespace tavelo
