// Construction of detectors, the parallel methods and unloading of models.
#include "detector/detector.h"

#include <vector>

#include "detector/internal/worker_pool.h"
#include "detector/model_cache.h"
#include "language/language_script.h"

namespace tavelo {
namespace {

// Copies the set into a vector so the worker pool gets a contiguous span of it.
std::vector<Language> language_list(const LanguageSet& languages) {
  return std::vector<Language>(languages.begin(), languages.end());
}

// The per-language step of unloading.
void remove_language_models(const LanguageDetector& detector, Language language) {
  // The probability model goes for every language; the set models are removed only for the modes
  // that load them at construction.
  ModelCaches& caches = *detector.caches;
  caches.probability_model_cache.remove(language);
  if (detector.single_language_mode || detector.low_accuracy_mode) {
    caches.unique_ngram_model_cache.remove(language);
    caches.most_common_ngram_model_cache.remove(language);
  }
}

}  // namespace

LanguageDetector new_language_detector(LanguageSet languages, bool preload_language_models,
                                       bool low_accuracy_mode, double minimum_relative_distance) {
  // Delegates to the overload with the process-wide caches from model_caches().
  return new_language_detector(std::move(languages), preload_language_models, low_accuracy_mode,
                               minimum_relative_distance, model_caches());
}

LanguageDetector new_language_detector(LanguageSet languages, bool preload_language_models,
                                       bool low_accuracy_mode, double minimum_relative_distance,
                                       ModelCaches& caches) {
  LanguageDetector detector;
  detector.languages = languages;
  for (const Language language : languages) {
    // Only languages with unique letters join this rule table.
    if (unique_letters_of_language(language)) detector.unique_letter_languages.insert(language);
  }
  // Alphabets whose single language is not a detector language are left out, since they could
  // never pick a candidate.
  for (const auto& [alphabet, language] : alphabets_with_single_language()) {
    if (languages.contains(language)) detector.single_language_alphabets.emplace(alphabet, language);
  }
  // Only a pointer is stored, so `caches` must outlive the detector.
  detector.caches = &caches;
  detector.minimum_relative_distance = minimum_relative_distance;
  detector.low_accuracy_mode = low_accuracy_mode;
  // A one-language set turns on the n-gram-set rules that single-language mode uses.
  detector.single_language_mode = languages.size() == 1;

  if (preload_language_models) {
    const std::vector<Language> list = language_list(languages);
    // Each language's probability model is loaded as a separate task on the worker pool.
    for_each_in_parallel(std::span<const Language>(list),
                         [&](Language language) { load_probability_model(caches, language); });
  }
  // In these modes both set models load here whatever preload_language_models says.
  if (low_accuracy_mode || detector.single_language_mode) {
    const std::vector<Language> list = language_list(languages);
    for (const NgramSetKind kind : {NgramSetKind::kUnique, NgramSetKind::kMostCommon}) {
      for_each_in_parallel(std::span<const Language>(list), [&](Language language) {
        load_ngram_set_model(caches, language, kind);
      });
    }
  }
  return detector;
}

std::vector<Language> detect_languages_in_parallel_of(const LanguageDetector& detector,
                                                      std::span<const std::string> texts) {
  // Every task reads the same detector without locking, which its immutability after construction
  // allows.
  return map_texts_in_parallel(
      texts, [&](const std::string& text) { return detect_language_of(detector, text); });
}

std::vector<std::vector<ConfidencePair>> compute_language_confidence_values_in_parallel(
    const LanguageDetector& detector, std::span<const std::string> texts) {
  return map_texts_in_parallel(texts, [&](const std::string& text) {
    return compute_language_confidence_values(detector, text);
  });
}

std::vector<double> compute_language_confidence_in_parallel(const LanguageDetector& detector,
                                                            std::span<const std::string> texts,
                                                            Language language) {
  return map_texts_in_parallel(texts, [&](const std::string& text) {
    return compute_language_confidence(detector, text, language);
  });
}

std::vector<std::vector<DetectionResult>> detect_multiple_languages_in_parallel_of(
    const LanguageDetector& detector, std::span<const std::string> texts) {
  return map_texts_in_parallel(
      texts, [&](const std::string& text) { return detect_multiple_languages_of(detector, text); });
}

void unload_language_models(const LanguageDetector& detector) {
  const std::vector<Language> list = language_list(detector.languages);
  // Languages are removed in parallel before any shrinking, so each shrink below runs on a cache
  // already emptied of them.
  for_each_in_parallel(std::span<const Language>(list),
                       [&](Language language) { remove_language_models(detector, language); });
  ModelCaches& caches = *detector.caches;
  caches.probability_model_cache.shrink_to_fit();
  // The set caches are shrunk under the same mode test as their removal in remove_language_models.
  if (detector.single_language_mode || detector.low_accuracy_mode) {
    caches.unique_ngram_model_cache.shrink_to_fit();
    caches.most_common_ngram_model_cache.shrink_to_fit();
  }
}

}  // namespace tavelo
