#include "file/embedded.h"

namespace tavelo {
namespace {

// Splits off the next path component, skipping empty components (repeated
// separators) and "." components, which name the same place.
std::string_view next_component(std::string_view& rest) noexcept {
  for (;;) {
    if (rest.empty()) return {};
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (!component.empty() && component != ".") return component;
  }
}

bool same_relative_path(std::string_view a, std::string_view b) noexcept {
  for (;;) {
    const std::string_view ca = next_component(a);
    const std::string_view cb = next_component(b);
    if (ca != cb) return false;
    if (ca.empty()) return true;  // both ran out together
  }
}

}  // namespace

const EmbeddedEntry* find_embedded_file(const EmbeddedDirectory& directory,
                                        std::string_view name) noexcept {
  for (const EmbeddedEntry& entry : directory.entries) {
    const bool is_dir = entry.kind == EmbeddedEntry::Kind::kDirectory;
    const std::string_view path = is_dir ? entry.directory->path : entry.file->path;
    if (same_relative_path(path, name)) return &entry;
    if (is_dir) {
      if (const EmbeddedEntry* found = find_embedded_file(*entry.directory, name)) {
        return found;
      }
    }
  }
  return nullptr;
}

bool is_valid_utf8(std::span<const std::uint8_t> bytes) noexcept {
  std::size_t i = 0;
  const std::size_t size = bytes.size();
  while (i < size) {
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t width;
    // The allowed range of the second byte narrows for the leads whose
    // encodings would otherwise be overlong, surrogates or above U+10FFFF.
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      width = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      width = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      width = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (size - i < width) return false;
    if (bytes[i + 1] < low || bytes[i + 1] > high) return false;
    for (std::size_t k = 2; k < width; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    i += width;
  }
  return true;
}

std::optional<std::string_view> embedded_file_utf8(const EmbeddedFile& file) noexcept {
  if (!is_valid_utf8(file.contents)) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(file.contents.data()),
                          file.contents.size());
}

}  // namespace tavelo
