// LanguageDetectorBuilder: the configuration a detector is built from.
//
// A builder holds the languages detection will choose from (never empty once
// made), the minimum relative distance (0.0 to 0.99), and the flags for
// preloading models and for low-accuracy mode. The `from_*` functions make a
// builder with the defaults (distance 0.0, both flags off); the `with_*`
// functions change it in place; `build()` copies the current state into a new,
// independent detector and leaves the builder usable.
//
// Failures: the four functions over given languages or codes stop (tavelo::Stop)
// with kEmptyLanguagesMessage when the resulting set would be empty (the
// Python layer turns that stop into ValueError with the same text);
// `with_minimum_relative_distance` refuses a value outside 0.0 to 0.99, or NaN,
// by returning false and leaving the builder unchanged (ValueError
// kDistanceMessage in Python).
//
// Thread-safety: a builder is a plain value; share it read-only or guard it.
// `build()` loads models on the worker pool when asked to (see detector.h).
//
//   LanguageDetectorBuilder builder =
//       LanguageDetectorBuilder::from_languages({Language::kEnglish, Language::kGerman});
//   builder.with_low_accuracy_mode();
//   LanguageDetector detector = builder.build();
#pragma once

#include <span>
#include <string_view>

#include "detector/detector.h"
#include "language/iso_code.h"
#include "language/language.h"

namespace tavelo {

inline constexpr std::string_view kEmptyLanguagesMessage =
    "LanguageDetector needs at least 1 language to choose from";
inline constexpr std::string_view kDistanceMessage =
    "Minimum relative distance must lie in between 0.0 and 0.99";

class LanguageDetectorBuilder {
 public:
  // All 75 languages.
  static LanguageDetectorBuilder from_all_languages();
  // All but Latin (74 languages).
  static LanguageDetectorBuilder from_all_spoken_languages();
  static LanguageDetectorBuilder from_all_languages_with_arabic_script();
  static LanguageDetectorBuilder from_all_languages_with_cyrillic_script();
  static LanguageDetectorBuilder from_all_languages_with_devanagari_script();
  static LanguageDetectorBuilder from_all_languages_with_latin_script();
  // All 75 languages minus `languages`; stops when nothing is left.
  static LanguageDetectorBuilder from_all_languages_without(std::span<const Language> languages);
  // The given languages (duplicates collapse); stops when there are none.
  static LanguageDetectorBuilder from_languages(std::span<const Language> languages);
  static LanguageDetectorBuilder from_iso_codes_639_1(std::span<const IsoCode639_1> iso_codes);
  static LanguageDetectorBuilder from_iso_codes_639_3(std::span<const IsoCode639_3> iso_codes);

  // Stores `distance` when 0.0 <= distance <= 0.99 (NaN fails both tests) and
  // returns true; otherwise returns false and keeps the previous value.
  bool with_minimum_relative_distance(double distance) noexcept;
  void with_preloaded_language_models() noexcept { preload_language_models_ = true; }
  void with_low_accuracy_mode() noexcept { low_accuracy_mode_ = true; }

  // A new detector from a copy of the current state.
  LanguageDetector build() const;

  const LanguageSet& languages() const noexcept { return languages_; }
  double minimum_relative_distance() const noexcept { return minimum_relative_distance_; }
  bool preload_language_models() const noexcept { return preload_language_models_; }
  bool low_accuracy_mode() const noexcept { return low_accuracy_mode_; }

 private:
  explicit LanguageDetectorBuilder(LanguageSet languages) : languages_(std::move(languages)) {}

  LanguageSet languages_;
  double minimum_relative_distance_ = 0.0;
  bool preload_language_models_ = false;
  bool low_accuracy_mode_ = false;
};

}  // namespace tavelo
