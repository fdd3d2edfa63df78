/*
 * Matches a bare or relative name against the entries of an embedded directory tree, and views
 * file bytes as text. Paths compare by their components, so repeated separators and "." segments
 * do not affect a match. The search is depth first: each entry's own path is tried before its
 * contents are searched.
 */
#include "file/embedded.h"

#include "base/utf8.h"

namespace tavelo {
namespace {

// Splits off the next path component, skipping empty components (repeated
// separators) and "." components, which name the same place.
std::string_view next_component(std::string_view& rest) noexcept {
  for (;;) {
    if (rest.empty()) return {};
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    // With no further slash the last component is taken and `rest` empties, so the next call
    // returns the empty view that ends the walk.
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

std::optional<std::string_view> embedded_file_utf8(const EmbeddedFile& file) noexcept {
  if (!is_valid_utf8(file.contents)) return std::nullopt;
  // The view aliases the file's bytes; nothing is copied.
  return std::string_view(reinterpret_cast<const char*>(file.contents.data()),
                          file.contents.size());
}

}  // namespace tavelo
