// A data tree: where the model and test-data files of each language are read.
//
// Every tree has the layout
//   <language>/models/{mostcommon-ngrams.fst,ngrams.fst,unique-ngrams.fst}
//   <language>/testdata/{sentences.txt,single-words.txt,word-pairs.txt}
// where <language> is the lower-case ISO 639-1 code ("en", "de"), the same
// folder names the writers use for their per-language output. A language
// whose files are absent simply has none: lookups give none.
//
// Two kinds of tree exist behind the one interface `DataSource`:
// - `EmbeddedDataSource`: files compiled into the binary (the built-in tree,
//   `built_in_data_source()`, made from the data/ folder at build time);
//   lookups return views of read-only sections, nothing is copied.
// - `DiskDataSource`: a folder of the same layout on disk, read on first
//   lookup of each file. The data pipeline trains the built-in data with the
//   system's own writers over such a folder before it is embedded.
// `data_source()` is the tree that lookups without an explicit source read:
// the built-in one unless `set_data_source` has put another in its place.
//
// Thread-safety: all sources may be used from any number of threads at once.
// Embedded lookups take no lock; disk lookups serialise on a mutex of the
// source (they are not on the detection hot path: models are cached).
//
// Example (over a folder on disk):
//   DiskDataSource tree("/path/to/data");
//   set_data_source(&tree);            // models now load from the folder
//   ...
//   set_data_source(nullptr);          // back to the built-in tree
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file/embedded.h"

namespace tavelo {

// The two directories of a language.
enum class DataDirectory : std::uint8_t { kModels, kTestData };

// The folder name of a directory: "models" or "testdata".
std::string_view data_directory_name(DataDirectory directory) noexcept;

// A tree of per-language data files.
class DataSource {
 public:
  virtual ~DataSource() = default;

  // The file `name` of the directory `directory` of the language folder
  // `language`, or none when there is no such file. The returned record and
  // its bytes stay valid as long as the source lives.
  virtual std::optional<EmbeddedFile> find_file(std::string_view language,
                                                DataDirectory directory,
                                                std::string_view name) const = 0;
};

// The directories of one language in an embedded tree.
struct EmbeddedLanguage {
  std::string_view language;  // the folder name, e.g. "en"
  EmbeddedDirectory models;
  EmbeddedDirectory test_data;
};

// A tree compiled into the binary. Immutable; lookups take no lock.
class EmbeddedDataSource final : public DataSource {
 public:
  // `languages` must be sorted by folder name and live as long as the source
  // (generated tables are static).
  explicit EmbeddedDataSource(std::span<const EmbeddedLanguage> languages) noexcept
      : languages_(languages) {}

  // The directory of the language; an empty directory when the tree has no
  // files for the language.
  EmbeddedDirectory directory(std::string_view language,
                              DataDirectory directory) const noexcept;

  std::optional<EmbeddedFile> find_file(std::string_view language,
                                        DataDirectory directory,
                                        std::string_view name) const override;

  std::span<const EmbeddedLanguage> languages() const noexcept { return languages_; }

 private:
  std::span<const EmbeddedLanguage> languages_;
};

// The tree built into this binary from the data/ folder: into the extension
// module; binaries that do not link the data (tests) see an empty tree.
const EmbeddedDataSource& built_in_data_source() noexcept;

// A tree in a folder on disk. Each file is read into memory on its first
// lookup and kept for the life of the source, so views stay valid even if the
// file is later rewritten; a lookup after such a rewrite (different size or
// modification time) reads the file again and keeps both copies.
// Names must be relative and must not step out of the tree ("..").
class DiskDataSource final : public DataSource {
 public:
  explicit DiskDataSource(std::filesystem::path root);
  ~DiskDataSource() override;

  const std::filesystem::path& root() const noexcept { return root_; }

  // Stops (naming the file) when a file exists but cannot be read.
  std::optional<EmbeddedFile> find_file(std::string_view language,
                                        DataDirectory directory,
                                        std::string_view name) const override;

 private:
  struct Loaded;

  std::filesystem::path root_;
  mutable std::mutex mutex_;
  // Guarded by mutex_: the newest copy of each file by path; older copies
  // stay alive in all_copies_ for views handed out before.
  mutable std::map<std::string, const Loaded*, std::less<>> newest_;
  mutable std::vector<std::unique_ptr<const Loaded>> all_copies_;
};

// The tree that lookups read when no source is named.
const DataSource& data_source() noexcept;

// Puts `source` in place of the built-in tree for every later lookup that
// names no source; null restores the built-in tree. The caller keeps `source`
// alive while it is in use, including by models already opened from it. Meant
// to be called once before any lookup (by the data pipeline and by tests).
void set_data_source(const DataSource* source) noexcept;

// The result of reading a test-data file as text: the text, or the not-found
// error of an absent file.
class FileText {
 public:
  static FileText found(std::string_view text) noexcept { return FileText(text, true); }
  static FileText not_found() noexcept { return FileText({}, false); }

  bool ok() const noexcept { return ok_; }
  // The text; empty when !ok().
  std::string_view text() const noexcept { return text_; }
  // The error in its debug form, for stops: "Kind(NotFound)".
  static constexpr std::string_view kNotFoundDebug = "Kind(NotFound)";
  // The text, or a stop "called `Result::unwrap()` on an `Err` value:
  // Kind(NotFound)" when the file was absent.
  std::string_view unwrap() const;

 private:
  FileText(std::string_view text, bool ok) noexcept : text_(text), ok_(ok) {}
  std::string_view text_;
  bool ok_;
};

// The text of the file `name` of the test-data directory of the language
// folder `language` in `source`. Absent (or a directory): the not-found error.
// Contents that are not valid UTF-8 stop with "called `Option::unwrap()` on a
// `None` value".
FileText test_data_file_text_in(const DataSource& source, std::string_view language,
                                std::string_view name);

}  // namespace tavelo
