// Rule of unique and most common n-grams, for low-accuracy and single-language
// detectors: n-grams of the words found in exactly one language's unique set
// (or, with a single language, its most common set) settle the text.
#include "language/language_script.h"
#include "detector/internal/pipeline.h"
#include "ngram/ngram.h"

namespace tavelo::internal {

Language detect_language_from_ngram_sets(const LanguageDetector& detector, const Words& words) {
  const ModelCaches& caches = *detector.caches;
  const LanguageSet& unique_scripts = unique_script_languages();
  LanguageSet hits;

  const auto unique_test = [&](Language language, const NgramSet& ngrams) {
    return ngram_set_contains_any(caches.unique_ngram_model_cache, language, ngrams) != kNoLanguage;
  };
  const auto full_test = [&](Language language, const NgramSet& ngrams) {
    if (unique_test(language, ngrams)) return true;
    return detector.single_language_mode &&
           ngram_set_contains_any(caches.most_common_ngram_model_cache, language, ngrams) !=
               kNoLanguage;
  };

  for (std::size_t n = kMaxNgramLength; n >= 1; --n) {
    const NgramSet ngrams = ngram_set_of_words(words, n);
    if (ngrams.empty()) continue;  // every test fails on an empty set
    for (const Language language : detector.languages) {
      bool hit;
      if (n >= 3) {
        hit = full_test(language, ngrams);
      } else if (n == 2) {
        hit = unique_test(language, ngrams);
      } else {
        // Unigrams only for languages whose single letters are telling.
        const bool tested = language == Language::kHindi || language == Language::kMarathi ||
                            (language == Language::kJapanese && detector.single_language_mode) ||
                            unique_scripts.contains(language);
        hit = tested && full_test(language, ngrams);
      }
      if (hit) hits.insert(language);
    }
  }
  return hits.size() == 1 ? *hits.begin() : kNoLanguage;
}

}  // namespace tavelo::internal
