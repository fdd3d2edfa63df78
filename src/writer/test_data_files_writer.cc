#include "writer/test_data_files_writer.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/hash.h"
#include "base/stop.h"
#include "constant/char_class.h"
#include "constant/patterns.h"
#include "constant/unicode_text.h"
#include "writer/internal/file_io.h"
#include "writer/internal/random.h"
#include "writer/writer_frame.h"

namespace tavelo {

namespace {

using internal::LineReader;
using internal::OutputFile;

// A word needs this many class characters in a row.
constexpr unsigned kMinimumWordRun = 5;

// Lines of the input; a line that cannot be read counts as one line too.
std::optional<IoError> count_lines(const std::filesystem::path& input, std::size_t* count) {
  std::optional<LineReader> reader;
  if (auto error = LineReader::open(input, &reader)) return error;
  std::string line;
  std::size_t lines = 0;
  while (reader->next(&line) != LineReader::Status::kEnd) ++lines;
  *count = lines;
  return std::nullopt;
}

// The cleaning of a sampled line. It is not trimmed: a run of white space at
// either end stays as one blank.
std::string clean_sentence(std::string_view line) {
  std::string text = whitespace_regex().replace_all(line, " ");
  text = leading_number_regex().replace_first(text, "");
  std::erase(text, '"');
  return text;
}

std::optional<IoError> write_sentences_file(const std::filesystem::path& input,
                                            const std::filesystem::path& output,
                                            std::uint32_t maximum_lines) {
  if (auto error = internal::remove_regular_file(output)) return error;
  std::size_t line_count = 0;
  if (auto error = count_lines(input, &line_count)) return error;

  std::optional<LineReader> reader;
  if (auto error = LineReader::open(input, &reader)) return error;
  std::optional<OutputFile> file;
  if (auto error = OutputFile::create(output, &file)) return error;

  // With as many lines requested as there are, every line is taken: drawing
  // could otherwise never complete the sample.
  const bool take_all = maximum_lines >= line_count;
  HashSet<std::size_t> sample;
  if (!take_all) {
    internal::WyRand& random = internal::thread_random();
    while (sample.size() < maximum_lines) {
      sample.insert(static_cast<std::size_t>(random.uniform_below(line_count)));
    }
  }
  std::size_t index = 0;
  while (std::optional<std::string> line = reader->next_line_or_stop()) {
    if (take_all || sample.contains(index)) {
      std::string cleaned = clean_sentence(*line);
      cleaned += '\n';
      if (auto error = file->write(cleaned)) return error;
    }
    ++index;
  }
  return file->close();
}

// Appends to `words` each piece of the line that holds a word, as long as
// `words` has fewer than `limit` entries.
void collect_words(std::string_view line, const CharClassPattern& word_pattern,
                   std::size_t limit, std::vector<std::string>* words) {
  std::string text = punctuation_regex().replace_all(line, "");
  text = number_regex().replace_all(text, "");
  text = whitespace_regex().replace_all(text, " ");
  std::string_view rest = text;
  for (;;) {
    const std::size_t blank = rest.find(' ');
    const std::string_view piece = rest.substr(0, blank);
    std::string word = to_lowercase(trim_whitespace(piece));
    if (words->size() < limit && word_pattern.is_match(word)) words->push_back(std::move(word));
    if (blank == std::string_view::npos) break;
    rest.remove_prefix(blank + 1);
  }
}

std::optional<IoError> write_single_words_file(const std::filesystem::path& input,
                                               const std::filesystem::path& output,
                                               const CharClassPattern& word_pattern,
                                               std::uint32_t maximum_lines,
                                               std::vector<std::string>* words) {
  if (auto error = internal::remove_regular_file(output)) return error;
  std::optional<LineReader> reader;
  if (auto error = LineReader::open(input, &reader)) return error;
  std::optional<OutputFile> file;
  if (auto error = OutputFile::create(output, &file)) return error;

  // Only the first words are ever written (single words, then the pairs of
  // twice as many), so no more are kept; every line is still read, so a line
  // that is not UTF-8 stops the call wherever it is.
  const std::size_t limit = 2 * static_cast<std::size_t>(maximum_lines);
  while (std::optional<std::string> line = reader->next_line_or_stop()) {
    if (words->size() < limit) collect_words(*line, word_pattern, limit, words);
  }
  const std::size_t count = std::min<std::size_t>(words->size(), maximum_lines);
  for (std::size_t i = 0; i < count; ++i) {
    if (auto error = file->write((*words)[i])) return error;
    if (auto error = file->write("\n")) return error;
  }
  return file->close();
}

std::optional<IoError> write_word_pairs_file(const std::filesystem::path& output,
                                             const std::vector<std::string>& words,
                                             std::uint32_t maximum_lines) {
  if (auto error = internal::remove_regular_file(output)) return error;
  std::optional<OutputFile> file;
  if (auto error = OutputFile::create(output, &file)) return error;
  std::size_t written = 0;
  for (std::size_t i = 0; i + 1 < words.size() && written < maximum_lines; i += 2, ++written) {
    std::string pair = words[i];
    pair += ' ';
    pair += words[i + 1];
    pair += '\n';
    if (auto error = file->write(pair)) return error;
  }
  return file->close();
}

}  // namespace

void seed_test_data_sampling(std::uint64_t seed) noexcept {
  internal::thread_random() = internal::WyRand(seed);
}

WriterResult create_and_write_test_data_files(const std::filesystem::path& input_file_path,
                                              const std::filesystem::path& output_directory_path,
                                              std::string_view char_class,
                                              std::uint32_t maximum_lines) {
  if (maximum_lines == 0) {
    throw WriterArgumentError("Maximum lines must be greater than zero");
  }
  validate_input_file_path(input_file_path);
  validate_output_directory_path(output_directory_path);
  const std::filesystem::path sentences = output_directory_path / "sentences.txt";
  const std::filesystem::path single_words = output_directory_path / "single-words.txt";
  const std::filesystem::path word_pairs = output_directory_path / "word-pairs.txt";
  for (const std::filesystem::path* output : {&sentences, &single_words, &word_pairs}) {
    refuse_input_as_output(input_file_path, *output);
  }

  if (auto error = write_sentences_file(input_file_path, sentences, maximum_lines)) {
    return error;
  }
  // The sentences never depend on the class; it is compiled only now.
  std::string pattern_error;
  const auto word_pattern =
      CharClassPattern::run_of_at_least(char_class, kMinimumWordRun, &pattern_error);
  if (!word_pattern) stop_unwrap_err(pattern_error);

  std::vector<std::string> words;
  if (auto error = write_single_words_file(input_file_path, single_words, *word_pattern,
                                           maximum_lines, &words)) {
    return error;
  }
  return write_word_pairs_file(word_pairs, words, maximum_lines);
}

}  // namespace tavelo
