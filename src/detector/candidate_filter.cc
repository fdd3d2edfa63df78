// Candidate filter: the languages of the text's dominant script, narrowed to
// those whose special letters occur in at least half of the words.
#include <algorithm>
#include <array>
#include <vector>

#include "alphabet/alphabet.h"
#include "base/utf8.h"
#include "language/language_script.h"
#include "constant/special_letters.h"
#include "detector/internal/pipeline.h"
#include "ngram/ngram.h"

namespace tavelo::internal {

LanguageSet filter_languages_by_alphabet(const LanguageSet& languages, Alphabet alphabet) {
  LanguageSet result;
  for (const Language language : languages) {
    for (const Alphabet own : alphabet_list_of_language(language)) {
      if (own == alphabet) {
        result.insert(language);
        break;
      }
    }
  }
  return result;
}

LanguageSet languages_with_count_at_least(const LanguageCounts& counts, double threshold) {
  LanguageSet result;
  for (int value = 0; value < kLanguageCount; ++value) {
    const std::uint64_t count = counts[static_cast<std::size_t>(value)];
    // A language without a count has no tally entry.
    if (count != 0 && static_cast<double>(count) >= threshold) result.insert(language_at(value));
  }
  return result;
}

LanguageSet narrow_candidate_languages(std::span<const std::string_view> words,
                                       const LanguageSet& languages) {
  if (words.empty()) return languages;
  const double threshold = static_cast<double>(words.size()) * 0.5;

  // Characters per alphabet; a word that no single alphabet covers adds nothing.
  std::array<std::uint64_t, kAlphabetCount> alphabet_chars{};
  for (const std::string_view word : words) {
    for (int a = 0; a < kAlphabetCount; ++a) {
      if (alphabet_covers_text(alphabet_at(a), word)) {
        alphabet_chars[static_cast<std::size_t>(a)] += count_chars(word);
        break;
      }
    }
  }
  int present = 0;
  int dominant = -1;
  bool all_equal = true;
  for (int a = 0; a < kAlphabetCount; ++a) {
    const std::uint64_t count = alphabet_chars[static_cast<std::size_t>(a)];
    if (count == 0) continue;
    ++present;
    if (dominant < 0) {
      dominant = a;
    } else {
      if (count != alphabet_chars[static_cast<std::size_t>(dominant)]) all_equal = false;
      if (count > alphabet_chars[static_cast<std::size_t>(dominant)]) dominant = a;
    }
  }
  if (present == 0) return languages;
  if (present >= 2 && all_equal) return languages;

  const LanguageSet script_languages = filter_languages_by_alphabet(languages, alphabet_at(dominant));

  // Words of ASCII characters alone cannot hold a letter outside ASCII; most
  // words of Latin-script text are such words.
  bool any_non_ascii = false;
  std::vector<char> ascii_only(words.size());
  for (std::size_t w = 0; w < words.size(); ++w) {
    ascii_only[w] = std::all_of(words[w].begin(), words[w].end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    any_non_ascii |= !ascii_only[w];
  }
  // The script's languages as flags, so that each entry's intersection with
  // them is a scan of the entry's few languages.
  std::array<bool, kLanguageCount> in_script{};
  for (const Language language : script_languages) {
    in_script[static_cast<std::size_t>(language_value(language))] = true;
  }

  LanguageCounts letter_counts{};
  std::array<Language, kLanguageCount> relevant;
  for (const auto& [letters, entry_languages] : special_letters_to_languages()) {
    std::size_t relevant_count = 0;
    for (const Language language : entry_languages) {
      if (in_script[static_cast<std::size_t>(language_value(language))]) {
        relevant[relevant_count++] = language;
      }
    }
    if (relevant_count == 0) continue;
    const std::string_view letter_text(letters);
    for (std::size_t pos = 0; pos < letter_text.size();) {
      const std::size_t start = pos;
      decode_valid_utf8(letter_text, pos);
      const std::string_view letter = letter_text.substr(start, pos - start);
      const bool ascii_letter = static_cast<unsigned char>(letter[0]) < 0x80;
      if (!ascii_letter && !any_non_ascii) continue;
      // Each word holding the letter adds 1 to every relevant language.
      std::uint64_t holders = 0;
      for (std::size_t w = 0; w < words.size(); ++w) {
        if (!ascii_letter && ascii_only[w]) continue;
        if (words[w].find(letter) != std::string_view::npos) ++holders;
      }
      for (std::size_t i = 0; i < relevant_count; ++i) {
        letter_counts[static_cast<std::size_t>(language_value(relevant[i]))] += holders;
      }
    }
  }
  LanguageSet narrowed = languages_with_count_at_least(letter_counts, threshold);
  if (narrowed.empty()) return script_languages;
  return narrowed;
}

}  // namespace tavelo::internal
