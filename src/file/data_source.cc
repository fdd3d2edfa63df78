/*
 * Finds per-language data files either in tables linked into the binary or in a folder on disk,
 * and chooses which of the two serves lookups that name no source. The embedded source
 * binary-searches its sorted language rows and hands out views into static data. The disk source
 * checks the names, then opens and stats the file. Under its mutex it reuses the newest loaded
 * copy when size and modification time match, and otherwise reads a fresh copy that lives as long
 * as the source. An atomic pointer set by set_data_source overrides the built-in tree, and the
 * test-data helper turns a lookup into text or a not-found result.
 */
#include "file/data_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/stop.h"

namespace tavelo {

// The table generated from the data/ folder at build time. Only binaries that
// link the built-in data (the extension module) define it; elsewhere the weak
// reference stays null and the built-in tree is empty.
namespace generated {
// Because the declaration is weak, a binary without a definition sees the function's address
// compare equal to null, so built_in_data_source checks the address before calling.
[[gnu::weak]] std::span<const EmbeddedLanguage> built_in_data_tree();
}  // namespace generated

std::string_view data_directory_name(DataDirectory directory) noexcept {
  return directory == DataDirectory::kModels ? "models" : "testdata";
}

EmbeddedDirectory EmbeddedDataSource::directory(std::string_view language,
                                                DataDirectory directory) const noexcept {
  // lower_bound relies on languages_ being sorted by folder name; looking up "de" among rows "en"
  // and "fr" lands on "en", so the name check below returns an empty directory.
  const auto it = std::lower_bound(
      languages_.begin(), languages_.end(), language,
      [](const EmbeddedLanguage& row, std::string_view key) { return row.language < key; });
  if (it == languages_.end() || it->language != language) return {};
  return directory == DataDirectory::kModels ? it->models : it->test_data;
}

std::optional<EmbeddedFile> EmbeddedDataSource::find_file(std::string_view language,
                                                          DataDirectory dir,
                                                          std::string_view name) const {
  const EmbeddedEntry* entry = find_embedded_file(directory(language, dir), name);
  // An entry of that name that is a directory, not a file, gives none just like a missing name.
  if (entry == nullptr || !entry->is_file()) return std::nullopt;
  return *entry->file;
}

const EmbeddedDataSource& built_in_data_source() noexcept {
  // As a function-local static, the table is chosen once, on the first call.
  static const EmbeddedDataSource source(generated::built_in_data_tree != nullptr
                                             ? generated::built_in_data_tree()
                                             : std::span<const EmbeddedLanguage>());
  return source;
}

// One copy of a file read from disk.
struct DiskDataSource::Loaded {
  std::string name;                 // the bare file name, viewed by the record
  std::vector<std::uint8_t> bytes;  // never resized after loading
  off_t size;
  struct timespec modified;
};

DiskDataSource::DiskDataSource(std::filesystem::path root) : root_(std::move(root)) {}
DiskDataSource::~DiskDataSource() = default;

namespace {

// Names stay inside the tree: relative, without ".." components.
bool is_safe_relative_name(std::string_view name) {
  const std::filesystem::path path(name);
  // Appending an absolute or rooted path with operator/ would discard root_, so such names are
  // refused.
  if (name.empty() || path.is_absolute() || path.has_root_name()) return false;
  for (const auto& part : path) {
    if (part == "..") return false;
  }
  return true;
}

[[noreturn]] void stop_unreadable(const std::string& path, int error) {
  stop("cannot read data file '" + path + "': " + std::strerror(error));
}

}  // namespace

std::optional<EmbeddedFile> DiskDataSource::find_file(std::string_view language,
                                                      DataDirectory directory,
                                                      std::string_view name) const {
  if (!is_safe_relative_name(language) || !is_safe_relative_name(name)) return std::nullopt;
  const std::string path =
      (root_ / language / data_directory_name(directory) / name).lexically_normal().string();

  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) {
    // A missing file or a path component that is not a directory means there is no such file; any
    // other open error stops.
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    stop_unreadable(path, errno);
  }
  struct stat status {};
  if (fstat(fileno(stream), &status) != 0) {
    // errno is saved first because fclose may overwrite it.
    const int error = errno;
    std::fclose(stream);
    stop_unreadable(path, error);
  }
  if (!S_ISREG(status.st_mode)) {  // a directory of that name is no file
    std::fclose(stream);
    return std::nullopt;
  }

  std::lock_guard<std::mutex> lock(mutex_);
  const auto newest = newest_.find(path);
  // Only an exact match of size and nanosecond modification time reuses a copy; any other change
  // reads the file again.
  if (newest != newest_.end() && newest->second->size == status.st_size &&
      newest->second->modified.tv_sec == status.st_mtim.tv_sec &&
      newest->second->modified.tv_nsec == status.st_mtim.tv_nsec) {
    std::fclose(stream);
    const Loaded& loaded = *newest->second;
    return EmbeddedFile{loaded.name, loaded.bytes};
  }

  auto loaded = std::make_unique<Loaded>();
  loaded->name = std::filesystem::path(name).filename().string();
  loaded->size = status.st_size;
  loaded->modified = status.st_mtim;
  loaded->bytes.resize(static_cast<std::size_t>(status.st_size));
  const std::size_t got = std::fread(loaded->bytes.data(), 1, loaded->bytes.size(), stream);
  const bool failed = std::ferror(stream) != 0;
  std::fclose(stream);
  if (failed) stop_unreadable(path, EIO);
  loaded->bytes.resize(got);  // a file that shrank meanwhile is taken as read

  // The pointer is taken before the move so newest_ can name the copy that all_copies_ now owns;
  // replacing a newest_ entry frees nothing, so earlier views stay valid.
  const Loaded* kept = loaded.get();
  all_copies_.push_back(std::move(loaded));
  newest_[path] = kept;
  return EmbeddedFile{kept->name, kept->bytes};
}

namespace {
std::atomic<const DataSource*> active_source{nullptr};
}  // namespace

const DataSource& data_source() noexcept {
  // The acquire load pairs with the release store in set_data_source, so a source built before it
  // was set is seen fully built.
  const DataSource* source = active_source.load(std::memory_order_acquire);
  return source != nullptr ? *source : built_in_data_source();
}

void set_data_source(const DataSource* source) noexcept {
  active_source.store(source, std::memory_order_release);
}

std::string_view FileText::unwrap() const {
  if (!ok_) stop_unwrap_err(kNotFoundDebug);
  return text_;
}

FileText test_data_file_text_in(const DataSource& source, std::string_view language,
                                std::string_view name) {
  const std::optional<EmbeddedFile> file =
      source.find_file(language, DataDirectory::kTestData, name);
  if (!file) return FileText::not_found();
  const std::optional<std::string_view> text = embedded_file_utf8(*file);
  // Contents that are not valid UTF-8 stop instead of yielding a not-found result.
  if (!text) stop_unwrap_none();
  return FileText::found(*text);
}

}  // namespace tavelo
