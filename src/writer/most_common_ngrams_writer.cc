/*
 * Selects, for each language, the most frequent n-grams of each length in its test sentences and
 * writes them as transducer sets. Words are extracted from sentences.txt, every window of k
 * characters that a language alphabet covers is tallied, and the top entries of each length are
 * appended in order. The combined list becomes one set per language, and write_ngram_set_files
 * writes them all.
 */
#include "writer/most_common_ngrams_writer.h"

#include <algorithm>
#include <utility>

#include "base/hash.h"
#include "base/utf8.h"
#include "constant/words.h"
#include "file/data_tree.h"
#include "language/language_script.h"
#include "ngram/ngram.h"
#include "model/training.h"
#include "writer/ngram_set_files.h"
#include "writer/writer_frame.h"

namespace tavelo {

namespace {

using Tally = HashMap<std::string_view, std::uint64_t>;

// Byte offsets of the characters of `word` (valid UTF-8), plus its size.
void char_boundaries(std::string_view word, std::vector<std::size_t>* offsets) {
  offsets->clear();
  for (std::size_t i = 0; i < word.size(); ++i) {
    // Every byte that is not a continuation byte starts a character; for example "añ" (61 C3 B1)
    // gives offsets 0 and 1, and then the size 3 is added.
    if (!is_utf8_continuation(static_cast<unsigned char>(word[i]))) offsets->push_back(i);
  }
  offsets->push_back(word.size());
}

// Appends the `most_common` entries of `tally` with the highest counts,
// count descending and ties by key ascending (bytes compared unsigned).
void append_most_common(const Tally& tally, std::size_t most_common,
                        std::vector<std::string>* out) {
  // The keys are views into the words, which outlive the tally. Copying the entries into a vector
  // lets partial_sort order only the first taken ones.
  std::vector<std::pair<std::string_view, std::uint64_t>> entries(tally.begin(), tally.end());
  const auto before = [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  const std::size_t taken = std::min(most_common, entries.size());
  std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(taken),
                    entries.end(), before);
  for (std::size_t i = 0; i < taken; ++i) out->emplace_back(entries[i].first);
}

}  // namespace

std::vector<std::string> most_common_ngrams_of_words(std::span<const std::string_view> words,
                                                     Language language,
                                                     std::size_t most_common) {
  const std::span<const Alphabet> alphabets = alphabet_list_of_language(language);
  std::vector<std::string> ngrams;
  std::vector<std::size_t> offsets;
  for (std::size_t k = 1; k <= kMaxNgramLength; ++k) {
    Tally counts;
    for (std::string_view word : words) {
      char_boundaries(word, &offsets);
      const std::size_t chars = offsets.size() - 1;
      // Offsets hold chars + 1 entries, so offsets[i + k] is the end of the window; for example, 3
      // characters and k = 2 give windows starting at 0 and 1.
      for (std::size_t i = 0; i + k <= chars; ++i) {
        const std::string_view window = word.substr(offsets[i], offsets[i + k] - offsets[i]);
        for (Alphabet alphabet : alphabets) {
          if (alphabet_covers_text(alphabet, window)) ++counts[window];
        }
      }
    }
    // A fresh tally is built for each k, so each length is selected on its own and its entries
    // follow those of the shorter lengths.
    append_most_common(counts, most_common, &ngrams);
  }
  return ngrams;
}

WriterResult create_and_write_most_common_ngram_files(
    const DataSource& source, const std::filesystem::path& output_directory_path,
    const LanguageSet& languages, std::int32_t most_common) {
  if (languages.empty()) throw WriterArgumentError("Set of languages must not be empty");
  if (most_common <= 0) {
    throw WriterArgumentError("Amount of most common ngrams must be greater than zero");
  }
  validate_output_directory_path(output_directory_path);
  std::vector<NgramSetItem> items;
  for (Language language : languages) {
    const std::string_view text = test_data_file_text(language, "sentences.txt", source).unwrap();
    Words words;
    extract_words(text, words);
    // most_common was checked to be positive above, so the cast to size_t keeps its value.
    std::vector<std::string> ngrams = most_common_ngrams_of_words(
        words.list, language, static_cast<std::size_t>(most_common));
    items.push_back({fst_set_from_keys(std::move(ngrams)).bytes(), language});
  }
  return write_ngram_set_files(items, output_directory_path, NgramSetKind::kMostCommon);
}

}  // namespace tavelo
