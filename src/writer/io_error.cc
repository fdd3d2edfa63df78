/*
 * Turns an IoError into text: the generic category's message for its error number, and a display
 * form of its path in which invalid UTF-8 is replaced.
 */
#include "writer/io_error.h"

#include <cstddef>
#include <cstdint>
#include <system_error>

#include "base/utf8.h"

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

std::string path_display(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  std::string text;
  text.reserve(bytes.size());
  const auto* const data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t skip;
    const std::size_t length = utf8_sequence_length(data + i, data + bytes.size(), &skip);
    // A zero length marks bytes that start no valid sequence: they are passed over by skip and
    // stand as one U+FFFD.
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
