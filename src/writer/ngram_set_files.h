// Writing n-gram set files into per-language directories, shared by the
// unique and the most common n-grams writers.
//
// Layout: <output directory>/<ISO 639-1 code, lower case>/<kind>-ngrams.fst,
// e.g. "en/unique-ngrams.fst" or "de/mostcommon-ngrams.fst": the layout of a
// language's models folder in a data tree, so the output can serve as one.
// A missing language directory is created (one level, mode 0777 before the
// umask); an existing entry of that name is used as it is, whatever it is.
// Each file is created or truncated and written whole.
//
// Thread-safety: plain function; no shared state.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "language/language.h"
#include "ngram/ngram_set_kind.h"
#include "writer/io_error.h"

namespace tavelo {

// One file to write: the bytes of a transducer set and its language.
struct NgramSetItem {
  std::vector<std::uint8_t> fst_bytes;
  Language language;
};

// Writes the items in order. The first failure (creating a directory,
// creating or writing a file) ends the call with its error; the items before
// it are written, those after it are not.
[[nodiscard]] WriterResult write_ngram_set_files(const std::vector<NgramSetItem>& items,
                                                 const std::filesystem::path& output_directory,
                                                 NgramSetKind kind);

}  // namespace tavelo
