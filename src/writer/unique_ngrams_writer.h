// The unique n-grams writer: from the `ngrams.fst` models of all languages in
// a data tree, the n-grams that only one language's model holds, written per
// language as <output directory>/<ISO 639-1 code>/unique-ngrams.fst.
//
// The rule: the unique n-grams of L are the keys of L's model (all lengths
// 1 to 5 together) minus the keys of every model whose key set differs from
// L's. Two languages with identical key sets do not remove each other's
// n-grams; their common unique n-grams all go to the one that comes first in
// language order (the built-in models are all different, so this never
// happens there). A language without unique n-grams, or without a model, gets
// no directory and no file. Languages are written in language order, and
// the result does not depend on any hash order: two calls over the same tree
// write identical files.
//
// Failures: a refused output path stops (writer_frame.h); a model that the
// transducer reader refuses stops; the first failure to create a directory
// or write a file ends the work with its IoError, the languages before it
// being written.
//
// Cost: every key of every model is copied into memory once, plus one hash
// entry per distinct n-gram; single-threaded.
//
// Thread-safety: reads the tree (shareable) and writes the files; no shared
// state of its own.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "language/language.h"
#include "writer/io_error.h"

namespace tavelo {

class DataSource;

// The n-grams of one language: distinct keys, ascending in bytes.
struct LanguageNgrams {
  Language language;
  std::vector<std::string> ngrams;
};

// The unique n-grams of the languages of `models` (given in language order,
// each language once): one entry per language that has any, in language
// order, keys ascending.
std::vector<LanguageNgrams> unique_ngrams_by_language(std::span<const LanguageNgrams> models);

// Reads every language's "ngrams.fst" from `source` (the built-in tree for
// the Python class; a tree on disk for the data pipeline).
[[nodiscard]] WriterResult create_and_write_unique_ngram_files(
    const DataSource& source, const std::filesystem::path& output_directory_path);

}  // namespace tavelo
