// The language model files writer: trains n-gram models of lengths 1 to 5
// from a UTF-8 corpus and writes them, merged into one transducer map, as
// <output directory>/ngrams.fst, in the format of the built-in models.
//
// Training lines are the corpus's lines (line feed, and a carriage return
// before it, removed) that hold a character other than white space, kept
// untrimmed. Each length is trained with the absolute counts of the one
// before; the corpus is read once per length. The language is carried in the
// training records only: it changes neither the file's content nor its place.
//
// Failures: a refused path stops (writer_frame.h), and so does a corpus that
// is ngrams.fst itself (or a link to it), before anything is written; a corpus line that is not
// UTF-8 stops with "called `Result::unwrap()` on an `Err` value: " and the
// reading error, during the first reading; a class that does not compile
// stops with "The character class '{}' cannot be compiled to a valid regular
// expression" after that first reading; failing to open the corpus ends the
// work with its IoError before anything is written, failing to create or
// write ngrams.fst with its IoError (the file may be partly written).
//
// Cost: the lines of one length, the five count maps and the merged list of
// all n-grams are in memory at once.
//
// Thread-safety: may run on several threads at once for different outputs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "language/language.h"
#include "model/training.h"
#include "writer/io_error.h"

namespace tavelo {

// Trains length `n` (1 to 5) over the training lines of the file at `path`
// with the counts of length n - 1 (empty for n = 1). An error of opening the
// file is returned in `error` (the model is then none).
std::optional<TrainingNgramModel> train_model_from_file(const std::filesystem::path& path,
                                                        Language language, std::size_t n,
                                                        std::string_view char_class,
                                                        const NgramCounts& lower_order_counts,
                                                        std::optional<IoError>* error);

[[nodiscard]] WriterResult create_and_write_language_model_files(
    const std::filesystem::path& input_file_path,
    const std::filesystem::path& output_directory_path, Language language,
    std::string_view char_class);

}  // namespace tavelo
