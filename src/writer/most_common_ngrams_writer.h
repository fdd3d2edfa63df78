// The most common n-grams writer: for each language of a set, the
// `most_common` most frequent n-grams of each length 1 to 5 in the language's
// test sentences, written as one transducer set per language,
// <output directory>/<ISO 639-1 code>/mostcommon-ngrams.fst.
//
// Counting: the sentences are cut into words as detection cuts text (trim,
// lower-case, the word pattern). Every window of k characters of a word is
// counted once per occurrence when one of the language's alphabets covers it
// wholly; windows in another script or mixing scripts are not counted. For
// each length the `most_common` entries with the highest counts are taken,
// count descending, ties by the n-gram's bytes ascending (all of them when
// there are fewer), so a file holds at most 5 x most_common keys.
//
// Failures: an empty language set throws WriterArgumentError "Set of
// languages must not be empty", then most_common below 1 throws
// WriterArgumentError "Amount of most common ngrams must be greater than
// zero", both before the output path is looked at; a refused output path
// stops (writer_frame.h); a language without sentences in the tree stops with
// "called `Result::unwrap()` on an `Err` value: Kind(NotFound)"; the first
// failure to create a directory or write a file ends the work with its
// IoError, the languages before it being written.
//
// Thread-safety: reads the data tree (shareable) and writes the files; no
// shared state of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "language/language.h"
#include "writer/io_error.h"

namespace tavelo {

class DataSource;

// The selected n-grams of lengths 1 to 5 of `words`, the selection of each
// length in order (count descending, ties by bytes ascending), copied.
std::vector<std::string> most_common_ngrams_of_words(std::span<const std::string_view> words,
                                                     Language language,
                                                     std::size_t most_common);

// Reads each language's "sentences.txt" from `source` (the built-in tree for
// the Python class; a tree on disk for the data pipeline). The languages are
// written in the set's iteration order.
[[nodiscard]] WriterResult create_and_write_most_common_ngram_files(
    const DataSource& source, const std::filesystem::path& output_directory_path,
    const LanguageSet& languages, std::int32_t most_common);

}  // namespace tavelo
