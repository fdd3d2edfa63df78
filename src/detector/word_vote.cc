// Word vote by single-language scripts and unique letters.
//
// Each word counts, per character, the language its script or letter points
// to, then votes for one language or none; the votes of all words decide the
// text. Both tallies are fixed arrays indexed by language value (no language
// is index 75): a key is present when its count is positive, since every
// addition adds 1.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "alphabet/alphabet.h"
#include "base/utf8.h"
#include "constant/japanese_chars.h"
#include "detector/internal/pipeline.h"
#include "language/language_script.h"

namespace tavelo::internal {
namespace {

constexpr std::size_t kNone = kLanguageCount;
using Tally = std::array<std::uint64_t, kLanguageCount + 1>;

constexpr std::size_t index_of(Language language) noexcept {
  return static_cast<std::size_t>(language_value(language));
}

// Adds 1 to every language of `unique_letter_languages` whose unique letters
// hold `ch`.
void languages_using_letter(const LanguageSet& unique_letter_languages, char32_t ch,
                            Tally& word_tally) {
  char encoded[4];
  const std::size_t size = static_cast<std::size_t>(encode_utf8(ch, encoded) - encoded);
  const std::string_view needle(encoded, size);
  for (const Language language : unique_letter_languages) {
    const std::optional<std::string_view> letters = unique_letters_of_language(language);
    // Whole UTF-8 sequences of valid text only match at character starts.
    if (letters && letters->find(needle) != std::string_view::npos) {
      ++word_tally[index_of(language)];
    }
  }
}

// Which ASCII characters add nothing to any word tally: in no alphabet that
// has a single language (every detector's single_language_alphabets is part
// of that map), neither Han nor Japanese, and no language's unique letter.
// Everything it depends on is constant, so it is worked out once.
const std::array<bool, 128>& ascii_without_vote() {
  static const std::array<bool, 128> table = [] {
    const AlphabetLanguageMap single = alphabets_with_single_language();
    const CharSet& japanese_set = japanese_chars();
    std::array<bool, 128> without_vote{};
    for (char32_t ch = 0; ch < 128; ++ch) {
      bool votes = alphabet_has_char(Alphabet::kHan, ch) || japanese_set.contains(ch);
      for (const auto& [alphabet, language] : single) {
        votes = votes || alphabet_has_char(alphabet, ch);
      }
      for (int value = 0; value < kLanguageCount; ++value) {
        const std::optional<std::string_view> letters =
            unique_letters_of_language(language_at(value));
        votes =
            votes || (letters && letters->find(static_cast<char>(ch)) != std::string_view::npos);
      }
      without_vote[ch] = !votes;
    }
    return without_vote;
  }();
  return table;
}

// The first key of a tally by count descending, then key ascending (no
// language first), skipping `skip`; kNone + 1 when no key is present.
std::size_t top_key(const Tally& tally, std::size_t skip) noexcept {
  std::size_t best = kNone + 1;
  const auto consider = [&](std::size_t key) {
    if (key == skip || tally[key] == 0) return;
    if (best > kNone || tally[key] > tally[best]) best = key;
  };
  consider(kNone);  // no language orders before every language
  for (std::size_t key = 0; key < kNone; ++key) consider(key);
  return best;
}

Language to_language(std::size_t key) noexcept {
  return key >= kNone ? kNoLanguage : language_at(static_cast<int>(key));
}

}  // namespace

Language vote_language_by_scripts(const LanguageDetector& detector,
                                  std::span<const std::string_view> words,
                                  const LanguageSet& languages) {
  if (words.empty()) return kNoLanguage;
  const std::size_t chinese = index_of(Language::kChinese);
  const std::size_t japanese = index_of(Language::kJapanese);
  const CharSet& japanese_set = japanese_chars();
  const std::array<bool, 128>& ascii_skipped = ascii_without_vote();

  Tally text_tally{};
  for (const std::string_view word : words) {
    Tally word_tally{};
    const auto add = [&](std::size_t key) { ++word_tally[key]; };
    for (std::size_t pos = 0; pos < word.size();) {
      const char32_t ch = decode_valid_utf8(word, pos);
      if (ch < 128 && ascii_skipped[ch]) continue;
      bool done = false;
      for (const auto& [alphabet, language] : detector.single_language_alphabets) {
        if (alphabet_has_char(alphabet, ch)) {
          add(index_of(language));
          done = true;
          break;
        }
      }
      if (done) continue;
      if (alphabet_has_char(Alphabet::kHan, ch)) {
        add(chinese);
      } else if (japanese_set.contains(ch)) {
        add(japanese);
      } else if (alphabet_has_char(Alphabet::kLatin, ch) ||
                 alphabet_has_char(Alphabet::kCyrillic, ch) ||
                 alphabet_has_char(Alphabet::kDevanagari, ch)) {
        languages_using_letter(detector.unique_letter_languages, ch, word_tally);
      }
    }
    std::size_t counted = 0;  // languages present in the word tally
    for (std::size_t key = 0; key < kNone; ++key) counted += word_tally[key] != 0;

    std::size_t vote = kNone;
    if (counted == 1) {
      const std::size_t only = top_key(word_tally, kNone + 1);
      if (languages.contains(to_language(only))) vote = only;
    } else if (counted >= 2) {
      if (word_tally[chinese] != 0 && word_tally[japanese] != 0) {
        vote = japanese;
      } else {
        const std::size_t first = top_key(word_tally, kNone + 1);
        const std::size_t second = top_key(word_tally, first);
        if (word_tally[first] > word_tally[second] && languages.contains(to_language(first))) {
          vote = first;
        }
      }
    }
    ++text_tally[vote];
  }

  // The none key stays only when at least half of the words voted none.
  if (static_cast<double>(words.size()) * 0.5 > static_cast<double>(text_tally[kNone])) {
    text_tally[kNone] = 0;
  }

  const std::size_t first = top_key(text_tally, kNone + 1);
  if (first > kNone) return kNoLanguage;  // empty tally
  const std::size_t second = top_key(text_tally, first);
  if (second > kNone) return to_language(first);  // one key
  if ((first == chinese && second == japanese) || (first == japanese && second == chinese)) {
    return Language::kJapanese;
  }
  if (text_tally[first] == text_tally[second]) return kNoLanguage;
  return to_language(first);
}

}  // namespace tavelo::internal
