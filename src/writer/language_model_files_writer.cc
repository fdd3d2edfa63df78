/*
 * Trains n-gram models of every length up to kMaxNgramLength from a corpus file and writes their
 * probabilities as one transducer map. For each length, train_model_from_file reads the file
 * again, keeps its non-blank lines and trains with the previous length's absolute counts. The
 * caller then carries those counts forward and appends the model's key and value pairs to a single
 * list. The paths are validated and checked against the output before any reading.
 */
#include "writer/language_model_files_writer.h"

#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "writer/internal/file_io.h"
#include "writer/writer_frame.h"

namespace tavelo {

std::optional<TrainingNgramModel> train_model_from_file(const std::filesystem::path& path,
                                                        Language language, std::size_t n,
                                                        std::string_view char_class,
                                                        const NgramCounts& lower_order_counts,
                                                        std::optional<IoError>* error) {
  std::optional<internal::LineReader> reader;
  if ((*error = internal::LineReader::open(path, &reader))) return std::nullopt;
  std::vector<std::string> lines;
  while (std::optional<std::string> line = reader->next_non_blank_line()) {
    lines.push_back(std::move(*line));
  }
  reader.reset();  // closed before the training
  return train_ngram_model(lines, language, n, char_class, lower_order_counts);
}

WriterResult create_and_write_language_model_files(
    const std::filesystem::path& input_file_path,
    const std::filesystem::path& output_directory_path, Language language,
    std::string_view char_class) {
  validate_input_file_path(input_file_path);
  validate_output_directory_path(output_directory_path);
  const std::filesystem::path output = output_directory_path / "ngrams.fst";
  refuse_input_as_output(input_file_path, output);

  std::vector<std::pair<std::string, double>> pairs;
  NgramCounts lower_order_counts;
  for (std::size_t n = 1; n <= kMaxNgramLength; ++n) {
    std::optional<IoError> error;
    std::optional<TrainingNgramModel> model = train_model_from_file(
        input_file_path, language, n, char_class, lower_order_counts, &error);
    if (!model) return error;
    for (auto stream = model->probability_map.view().stream(); stream.next();) {
      // The map stores each probability as a raw 64-bit word, and bit_cast reads it back as the
      // double it holds.
      pairs.emplace_back(std::string(stream.key()), std::bit_cast<double>(stream.value()));
    }
    // Replacing the counts after each length means length n + 1 sees only those of length n,
    // starting from empty for n = 1.
    lower_order_counts = std::move(model->absolute_counts);
  }
  const OwnedFstMap map = fst_map_from_pairs(std::move(pairs));
  return internal::write_whole_file(output, map.bytes());
}

}  // namespace tavelo
