/*
 * Writes each item's transducer bytes to a file named after the set kind, inside a per-language
 * directory under the output directory, and ends at the first failure.
 */
#include "writer/ngram_set_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "file/data_tree.h"
#include "writer/internal/file_io.h"

namespace tavelo {

WriterResult write_ngram_set_files(const std::vector<NgramSetItem>& items,
                                   const std::filesystem::path& output_directory,
                                   NgramSetKind kind) {
  std::string file_name(format_ngram_set_kind(kind));
  file_name += "-ngrams.fst";
  for (const NgramSetItem& item : items) {
    const std::filesystem::path directory =
        output_directory / language_data_folder(item.language);
    struct stat status;
    // mkdir runs only when stat fails, so an existing entry is kept as it is; the error returned
    // is the errno that mkdir left.
    if (::stat(directory.c_str(), &status) != 0 && ::mkdir(directory.c_str(), 0777) != 0) {
      return IoError(errno, directory);
    }
    if (auto error = internal::write_whole_file(directory / file_name, item.fst_bytes)) {
      return error;
    }
  }
  return std::nullopt;
}

}  // namespace tavelo
