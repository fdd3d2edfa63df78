// Rule of unique and most common n-grams, for low-accuracy and single-language
// detectors: n-grams of the words found in exactly one language's unique set
// (or, with a single language, its most common set) settle the text.
#include <algorithm>
#include <span>
#include <vector>

#include "detector/internal/pipeline.h"
#include "language/language_script.h"
#include "ngram/ngram.h"

namespace tavelo::internal {
namespace {

// Bit n - 1 stands for the n-grams of length n.
using LengthMask = unsigned;
constexpr LengthMask kAllLengths = (1u << kMaxNgramLength) - 1;
constexpr LengthMask length_bit(std::size_t n) noexcept { return 1u << (n - 1); }

// True when the language's set in `cache` holds one of those `sorted` n-grams
// (distinct, in byte order) whose length is in `lengths`. In byte order an
// n-gram follows its own prefixes, so the cursor's walk for each is mostly one
// step beyond the key before. False when the cache has no entry for the
// language.
bool set_holds_any(const ShardedMap<Language, fst::Set>& cache, Language language,
                   std::span<const NgramSlice> sorted, LengthMask lengths) {
  bool hit = false;
  cache.read(language, [&](const fst::Set& set) {
    fst::Cursor cursor(set.raw());
    for (const NgramSlice& gram : sorted) {
      if ((lengths & length_bit(gram.char_count())) == 0) continue;
      if (cursor.get(gram.text())) {
        hit = true;
        return;
      }
    }
  });
  return hit;
}

}  // namespace

// The n-grams of every length are tested together, language by language:
// a language hits when its unique set holds one of its words' n-grams of
// length 2 to 5 (and of length 1 where single letters are telling), or, for a
// single-language detector, when its most common set holds one of length 3 to
// 5 (or 1, likewise).
Language detect_language_from_ngram_sets(const LanguageDetector& detector, const Words& words) {
  const ModelCaches& caches = *detector.caches;
  const LanguageSet& unique_scripts = unique_script_languages();

  std::vector<NgramSlice> sorted;
  for (std::size_t n = 1; n <= kMaxNgramLength; ++n) {
    const NgramSet ngrams = ngram_set_of_words(words, n);
    sorted.insert(sorted.end(), ngrams.begin(), ngrams.end());
  }
  if (sorted.empty()) return kNoLanguage;
  std::sort(sorted.begin(), sorted.end());

  Language hit = kNoLanguage;
  for (const Language language : detector.languages) {
    // Unigrams only for languages whose single letters are telling.
    const bool unigrams = language == Language::kHindi || language == Language::kMarathi ||
                          (language == Language::kJapanese && detector.single_language_mode) ||
                          unique_scripts.contains(language);
    const LengthMask unique_lengths = unigrams ? kAllLengths : kAllLengths & ~length_bit(1);
    const LengthMask common_lengths = unique_lengths & ~length_bit(2);
    const bool hits =
        set_holds_any(caches.unique_ngram_model_cache, language, sorted, unique_lengths) ||
        (detector.single_language_mode &&
         set_holds_any(caches.most_common_ngram_model_cache, language, sorted, common_lengths));
    if (!hits) continue;
    // A second language means the rule has failed, whatever the others give.
    if (hit != kNoLanguage) return kNoLanguage;
    hit = language;
  }
  return hit;
}

}  // namespace tavelo::internal
