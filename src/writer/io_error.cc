#include "writer/io_error.h"

#include <cstddef>
#include <cstdint>
#include <system_error>

namespace tavelo {

std::string IoError::message() const {
  // The generic category gives strerror's text without strerror's shared
  // buffer.
  return std::generic_category().message(error_number_);
}

std::string IoError::to_string() const {
  return "[Errno " + std::to_string(error_number_) + "] " + message() + ": '" +
         path_display(path_) + "'";
}

namespace {

// The length of the well-formed sequence at `i`, or 0 when the bytes there
// do not start one; `*skip` then receives the length of the maximal prefix of
// a sequence (at least 1) that one replacement character stands for.
std::size_t valid_sequence_length(const std::string& s, std::size_t i, std::size_t* skip) {
  const auto byte = [&](std::size_t k) -> unsigned {
    return i + k < s.size() ? static_cast<std::uint8_t>(s[i + k]) : 0x100u;
  };
  const unsigned b0 = byte(0);
  *skip = 1;
  if (b0 < 0x80) return 1;
  std::size_t length;
  unsigned low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;   // no overlong forms
    if (b0 == 0xED) high = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;   // no overlong forms
    if (b0 == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned b = byte(k);
    const bool ok = k == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) {
      *skip = k;
      return 0;
    }
  }
  return length;
}

}  // namespace

std::string path_display(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t skip;
    const std::size_t length = valid_sequence_length(bytes, i, &skip);
    if (length != 0) {
      text.append(bytes, i, length);
      i += length;
    } else {
      text += "\xEF\xBF\xBD";
      i += skip;
    }
  }
  return text;
}

}  // namespace tavelo
