// The records of the built-in data tree: directories and files whose bytes are
// compiled into the module, and the lookup of a file by name.
//
// Each language has two directories, models (`mostcommon-ngrams.fst`,
// `ngrams.fst`, `unique-ngrams.fst`) and test data (`sentences.txt`,
// `single-words.txt`, `word-pairs.txt`), each a flat list of files in name
// order. The records are generated at build time from the data/ folder (see
// cmake/TaveloEmbed.cmake) and point into read-only sections of the binary, so
// nothing is ever copied.
//
// Ownership and lifetime: every record and every byte it views is static and
// lives as long as the process (or, for records made by `DiskDataSource`, as
// long as that source). Records are immutable and may be shared by any number
// of threads without locks.
//
// Example:
//   const EmbeddedEntry* entry = find_embedded_file(models, "ngrams.fst");
//   if (entry != nullptr && entry->is_file()) use(entry->file->contents);
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavelo {

struct EmbeddedDirectory;
struct EmbeddedFile;

// One entry of a directory: a file or a directory, never both.
struct EmbeddedEntry {
  enum class Kind : std::uint8_t { kDirectory, kFile };
  Kind kind;
  const EmbeddedDirectory* directory;  // set when kind == kDirectory
  const EmbeddedFile* file;            // set when kind == kFile

  bool is_file() const noexcept { return kind == Kind::kFile; }
};

struct EmbeddedDirectory {
  std::string_view path;  // empty for every per-language directory
  std::span<const EmbeddedEntry> entries;
};

struct EmbeddedFile {
  std::string_view path;                    // the bare file name, e.g. "ngrams.fst"
  std::span<const std::uint8_t> contents;  // read-only bytes, not necessarily text
};

// The first entry of `directory`, in order, whose path equals `name` when both
// are compared as relative paths component by component ("a//b" and "./a/b"
// equal "a/b"); a directory entry that does not match is searched the same way
// before the next entry is tried. Null when nothing matches.
const EmbeddedEntry* find_embedded_file(const EmbeddedDirectory& directory,
                                        std::string_view name) noexcept;

// The contents of `file` as UTF-8 text, or none when they are not valid UTF-8.
std::optional<std::string_view> embedded_file_utf8(const EmbeddedFile& file) noexcept;

}  // namespace tavelo
