// The test-data writer: cuts the three test-data files of the accuracy
// reports out of a UTF-8 corpus, one line each, every line ended by "\n":
//   sentences.txt     a random sample of at most `maximum_lines` lines of the
//                     corpus, in corpus order, each lightly cleaned: runs of
//                     white space become one blank, a leading number and the
//                     blank behind it go, double quotes go (not trimmed)
//   single-words.txt  the first `maximum_lines` words of the corpus: pieces
//                     of each line, after punctuation and numbers are removed,
//                     that trimmed and lower-cased contain a run of at least
//                     five characters of `char_class`
//   word-pairs.txt    the first `maximum_lines` pairs of those words, taken
//                     without overlap (words 1+2, 3+4, ...), joined by a blank;
//                     empty when there are fewer than two words
// The files are written in this order; each old file (a regular file, or a
// link to one) is deleted right before its own stage, so a stop or error
// in a later stage leaves the earlier files complete.
//
// When `maximum_lines` is at least the corpus's number of lines, every line
// is taken; otherwise exactly `maximum_lines` distinct lines are drawn with
// the calling thread's generator, so two calls usually differ.
//
// Failures: `maximum_lines` 0 throws WriterArgumentError "Maximum lines must
// be greater than zero" before anything is looked at; a refused path stops
// (writer_frame.h), and so does an input that is one of the three outputs
// (itself or through a link), before anything is deleted or written; a corpus line that is not UTF-8 stops with
// "called `Result::unwrap()` on an `Err` value: " and the reading error (it
// is counted, then met while sampling); a class that does not compile stops
// the same way with the pattern error, after sentences.txt is written; an
// input/output failure ends the work with that IoError.
//
// Cost: the corpus is read three times (count, sample, words); memory holds
// the sampled line numbers and at most 2 x maximum_lines words, never the
// corpus.
//
// Thread-safety: may run on several threads at once for different outputs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "writer/io_error.h"

namespace tavelo {

// Seeds the calling thread's generator, which the sampling draws from: the
// calls that follow on this thread then sample the same lines on every run
// (the data pipeline seeds it per language, for reproducible test data).
void seed_test_data_sampling(std::uint64_t seed) noexcept;

[[nodiscard]] WriterResult create_and_write_test_data_files(
    const std::filesystem::path& input_file_path,
    const std::filesystem::path& output_directory_path, std::string_view char_class,
    std::uint32_t maximum_lines);

}  // namespace tavelo
