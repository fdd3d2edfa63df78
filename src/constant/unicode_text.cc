#include "constant/unicode_text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>

#include <cstddef>
#include <cstdint>

#include "base/stop.h"
#include "constant/internal/unicode_properties.h"

namespace tavelo {
namespace {

bool is_ascii(std::string_view text) noexcept {
  std::uint8_t any = 0;
  for (char c : text) any |= static_cast<std::uint8_t>(c);
  return any < 0x80;
}

// ICU takes 32-bit lengths. Longer texts are lower-cased in pieces cut after
// a white-space character where possible: white space is neither cased nor
// case-ignorable, so the final-sigma context never reaches across it.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

std::size_t piece_length(std::string_view text) noexcept {
  if (text.size() <= kMaxPiece) return text.size();
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const limit = begin + kMaxPiece;
  const unsigned char* cut = begin;
  const unsigned char* after_space = nullptr;
  while (cut < limit) {
    std::size_t length;
    const bool space = internal::is_white_space(internal::next_properties(cut, limit, &length));
    cut += length;
    if (space) after_space = cut;
  }
  return static_cast<std::size_t>((after_space != nullptr ? after_space : cut) - begin);
}

void append_lowercase(std::string_view text, std::string* out) {
  icu::StringByteSink<std::string> sink(out);
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale is the root locale: no Turkish, Lithuanian or other
  // tailoring. (A null locale would mean the process's default locale.)
  icu::CaseMap::utf8ToLower(
      "", 0, icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())), sink,
      nullptr, status);
  if (U_FAILURE(status)) stop_unwrap_err(u_errorName(status));
}

}  // namespace

std::string to_lowercase(std::string_view text) {
  std::string out;
  if (is_ascii(text)) {
    out.resize(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
    }
    return out;
  }
  out.reserve(text.size());
  while (!text.empty()) {
    const std::size_t length = piece_length(text);
    append_lowercase(text.substr(0, length), &out);
    text.remove_prefix(length);
  }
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
    // Step back to the lead byte of the last character.
    const unsigned char* lead = last - 1;
    while (lead > first && (*lead & 0xC0) == 0x80 && last - lead < 4) --lead;
    std::size_t length;
    const std::uint8_t props = internal::next_properties(lead, last, &length);
    if (lead + length != last || !internal::is_white_space(props)) break;
    last = lead;
  }
  return text.substr(static_cast<std::size_t>(first - begin),
                     static_cast<std::size_t>(last - first));
}

}  // namespace tavelo
