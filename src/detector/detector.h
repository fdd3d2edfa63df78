// LanguageDetector: the detector record and every detection operation.
//
// A detector is built once by `new_language_detector` (which the builder's
// `build()` calls) and never changes afterwards: any number of threads may
// read one detector at once. It owns its language set and the two rule tables
// derived from it, and refers to the process-wide model caches, which every
// detector shares (see model_cache.h). Models load into those caches on
// first use, or at construction when preloading, low-accuracy mode or a
// single language ask for it.
//
// Sections are `DetectionResult` records (detection_result.h): [start_index,
// end_index) in bytes, the number of tokens (or words, when the text has one
// language) and the language, never kNoLanguage.
//
// Texts are UTF-8. Odd text never fails: a text without words gives no
// language, all-zero confidence values and no sections. Offsets of
// `DetectionResult` are byte offsets into the text (the Python layer turns
// them into character offsets).
//
// Cost: a text is lower-cased once, its n-gram sets are built once per
// length and shared by all candidates, and each distinct n-gram costs one
// lookup in a candidate's model, made in byte order so that each lookup
// resumes where it parts from the previous key (confidence.cc).
//
//   LanguageDetector detector = new_language_detector(
//       LanguageSet{Language::kEnglish, Language::kGerman}, false, false, 0.0);
//   Language language = detect_language_of(detector, "Guten Morgen");
//   std::vector<ConfidencePair> values =
//       compute_language_confidence_values(detector, "Guten Morgen");
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "alphabet/alphabet.h"
#include "base/hash.h"
#include "detector/detection_result.h"
#include "language/language.h"

namespace tavelo {

// The process-wide model caches (detector/model_cache.h). A detector only
// points to them; callers that fill caches of their own include that header.
struct ModelCaches;

// A language with its confidence value in [0, 1].
struct ConfidencePair {
  Language language;
  double value;
  friend bool operator==(const ConfidencePair&, const ConfidencePair&) = default;
};

// Immutable after construction; safe to share between threads.
struct LanguageDetector {
  // The languages detection chooses from.
  LanguageSet languages;
  // Those of `languages` that have unique letters.
  LanguageSet unique_letter_languages;
  // Each alphabet that exactly one of the 75 languages uses, mapped to that
  // language, when the language is one of `languages`.
  HashMap<Alphabet, Language> single_language_alphabets;
  // The least margin of the best value over the second (0.0 to 0.99).
  double minimum_relative_distance = 0.0;
  // The shared model caches; the process-wide ones unless a test gives its own.
  ModelCaches* caches = nullptr;
  bool low_accuracy_mode = false;
  // True when `languages` holds exactly one language.
  bool single_language_mode = false;
};

// Builds a detector over `languages` (not empty; the builder checks) with the
// process-wide caches. With `preload_language_models` the probability models
// of all languages are loaded on the worker pool before it returns; in
// low-accuracy or single-language mode the unique and most-common n-gram set
// models are loaded the same way.
LanguageDetector new_language_detector(LanguageSet languages, bool preload_language_models,
                                       bool low_accuracy_mode, double minimum_relative_distance);
// The same over caches of the caller's (tests use fixture models).
LanguageDetector new_language_detector(LanguageSet languages, bool preload_language_models,
                                       bool low_accuracy_mode, double minimum_relative_distance,
                                       ModelCaches& caches);

// One value per language of the detector, sorted by value descending, ties in
// language order; a text without words gives all zeros in the iteration order
// of the language set.
std::vector<ConfidencePair> compute_language_confidence_values(const LanguageDetector& detector,
                                                               std::string_view text);

// The value of `language` for the text, 0.0 when it is not a detector language.
double compute_language_confidence(const LanguageDetector& detector, std::string_view text,
                                   Language language);

// The most likely language, or kNoLanguage when the text gives none clearly
// enough (see the minimum relative distance).
Language detect_language_of(const LanguageDetector& detector, std::string_view text);

// The same decision choosing among `languages` (the detector's own or a subset).
Language detect_language_among(const LanguageDetector& detector, std::string_view text,
                               const LanguageSet& languages);

// The single-language sections of the text, in text order, tiling it from 0 to
// its length in bytes; empty when nothing is decided.
std::vector<DetectionResult> detect_multiple_languages_of(const LanguageDetector& detector,
                                                          std::string_view text);

// The parallel forms: one result per text, in input order, computed on the
// worker pool while the caller waits. A stop in any text ends the whole call.
std::vector<Language> detect_languages_in_parallel_of(const LanguageDetector& detector,
                                                      std::span<const std::string> texts);
std::vector<std::vector<ConfidencePair>> compute_language_confidence_values_in_parallel(
    const LanguageDetector& detector, std::span<const std::string> texts);
std::vector<double> compute_language_confidence_in_parallel(const LanguageDetector& detector,
                                                            std::span<const std::string> texts,
                                                            Language language);
std::vector<std::vector<DetectionResult>> detect_multiple_languages_in_parallel_of(
    const LanguageDetector& detector, std::span<const std::string> texts);

// Removes the probability models of the detector's languages from the shared
// cache (and, for a low-accuracy or single-language detector, their n-gram set
// models), then shrinks the caches. Every detector stays usable: probability
// models load again on their next use; set models only when a low-accuracy or
// single-language detector is built again.
void unload_language_models(const LanguageDetector& detector);

}  // namespace tavelo
