/*
 * Converts detection sections from UTF-8 byte offsets to cumulative character offsets, and builds
 * the message of an invalid string slice when a range cannot be sliced. byte_to_char_offsets
 * checks each range with is_char_boundary before reading any of its bytes, so the counting loop
 * never indexes past the text. On a bad range, stop_invalid_slice picks the first rule that fails
 * and builds its message from quoted_text and quoted_char.
 */
#include "lib/char_offsets.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/stop.h"
#include "base/utf8.h"

namespace tavelo {
namespace {

bool is_continuation(char byte) { return is_utf8_continuation(static_cast<unsigned char>(byte)); }

// An index past the end is no boundary, and the size test comes before text[index] is read.
bool is_char_boundary(std::string_view text, std::uint64_t index) {
  return index == 0 || index == text.size() ||
         (index < text.size() && !is_continuation(text[index]));
}

// The text as the slice message quotes it: at most 256 bytes, cut at a
// character boundary, "[...]" marking the cut.
std::string quoted_text(std::string_view text) {
  // Backs up to the start of a UTF-8 sequence so the quote never ends inside a character.
  std::size_t length = std::min<std::size_t>(text.size(), 256);
  while (length > 0 && length < text.size() && is_continuation(text[length])) --length;
  std::string out = "`";
  out.append(text.substr(0, length));
  out += "`";
  if (length < text.size()) out += "[...]";
  return out;
}

// A character quoted with escapes for the quote, the backslash and controls.
std::string quoted_char(std::string_view utf8) {
  std::string out = "'";
  if (utf8.size() == 1) {
    const char c = utf8[0];
    switch (c) {
      case '\'': out += "\\'"; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char escaped[16];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  } else {
    out.append(utf8);
  }
  return out + "'";
}

[[noreturn]] void stop_invalid_slice(std::string_view text, std::uint64_t begin,
                                     std::uint64_t end) {
  // Out-of-bounds is reported before order and boundaries; when both offsets are outside, begin is
  // named.
  if (begin > text.size() || end > text.size()) {
    const std::uint64_t outside = begin > text.size() ? begin : end;
    stop("byte index " + std::to_string(outside) + " is out of bounds of " + quoted_text(text));
  }
  if (begin > end) {
    stop("begin <= end (" + std::to_string(begin) + " <= " + std::to_string(end) +
         ") when slicing " + quoted_text(text));
  }
  // Names begin if it is the bad offset, otherwise end.
  const std::uint64_t index = is_char_boundary(text, begin) ? end : begin;
  // Walks back to the lead byte and forward past the continuations: in "Größe", index 2 gives
  // bytes 1..3, the sequence of "ö".
  std::size_t char_start = static_cast<std::size_t>(index);
  while (char_start > 0 && is_continuation(text[char_start])) --char_start;
  std::size_t char_end = char_start + 1;
  while (char_end < text.size() && is_continuation(text[char_end])) ++char_end;
  stop("byte index " + std::to_string(index) + " is not a char boundary; it is inside " +
       quoted_char(text.substr(char_start, char_end - char_start)) + " (bytes " +
       std::to_string(char_start) + ".." + std::to_string(char_end) + ") of " +
       quoted_text(text));
}

}  // namespace

std::vector<DetectionResult> byte_to_char_offsets(std::span<const DetectionResult> sections,
                                                  std::string_view text) {
  std::vector<DetectionResult> converted;
  converted.reserve(sections.size());
  std::uint64_t start = 0;
  for (const DetectionResult& section : sections) {
    if (section.start_index > section.end_index || !is_char_boundary(text, section.start_index) ||
        !is_char_boundary(text, section.end_index)) {
      stop_invalid_slice(text, section.start_index, section.end_index);
    }
    std::uint64_t characters = 0;
    // Counts only lead bytes, so a two-byte "ö" adds one character.
    for (std::uint64_t i = section.start_index; i < section.end_index; ++i) {
      if (!is_continuation(text[static_cast<std::size_t>(i)])) ++characters;
    }
    converted.push_back({start, start + characters, section.word_count, section.language});
    // The next section starts at this one's end, whatever its own byte start.
    start += characters;
  }
  return converted;
}

}  // namespace tavelo
