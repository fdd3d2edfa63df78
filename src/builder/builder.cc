/*
 * Creates `LanguageDetectorBuilder` values: each factory turns its input (all languages, the
 * spoken ones, one script's languages, an exclusion list, explicit languages or ISO codes) into a
 * `LanguageSet`, stopping when that would be empty. `build` hands the set and the builder's
 * settings to `new_language_detector`. ISO codes are mapped back to languages by a linear scan per
 * code.
 */
#include "builder/builder.h"

#include <string>

#include "language/language_script.h"
#include "base/stop.h"

namespace tavelo {
namespace {

// Every factory that could end up with no languages stops with this one standard message.
[[noreturn]] void stop_empty_languages() { stop(std::string(kEmptyLanguagesMessage)); }

// The language of a code, scanning the languages in order; a code that is
// not one of the 75 (which no caller passes) stops like the empty set.
template <class Code, class CodeOf>
Language language_of_code(Code code, CodeOf code_of) {
  for (int value = 0; value < kLanguageCount; ++value) {
    if (code_of(language_at(value)) == code) return language_at(value);
  }
  stop_unwrap_none();
}

// The languages of the codes; stops when there are none.
template <class Code, class CodeOf>
LanguageSet languages_of_codes(std::span<const Code> codes, CodeOf code_of) {
  // Checked before any lookup, so an empty list stops with the empty-set message rather than the
  // unwrap one.
  if (codes.empty()) stop_empty_languages();
  LanguageSet set;
  set.reserve(codes.size());
  // Duplicate codes collapse in the set; each lookup scans up to kLanguageCount languages, so n
  // codes cost about n times that.
  for (const Code code : codes) set.insert(language_of_code(code, code_of));
  return set;
}

}  // namespace

LanguageDetectorBuilder LanguageDetectorBuilder::from_all_languages() {
  return LanguageDetectorBuilder(all_languages());
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_all_spoken_languages() {
  return LanguageDetectorBuilder(all_spoken_languages());
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_all_languages_with_arabic_script() {
  return LanguageDetectorBuilder(languages_with_alphabet(Alphabet::kArabic));
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_all_languages_with_cyrillic_script() {
  return LanguageDetectorBuilder(languages_with_alphabet(Alphabet::kCyrillic));
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_all_languages_with_devanagari_script() {
  return LanguageDetectorBuilder(languages_with_alphabet(Alphabet::kDevanagari));
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_all_languages_with_latin_script() {
  return LanguageDetectorBuilder(languages_with_alphabet(Alphabet::kLatin));
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_all_languages_without(
    std::span<const Language> languages) {
  LanguageSet set = all_languages();
  for (const Language language : languages) set.erase(language);
  // Emptiness is checked after the erasing, so excluding every language stops; languages not in
  // the set are simply ignored.
  if (set.empty()) stop_empty_languages();
  return LanguageDetectorBuilder(std::move(set));
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_languages(
    std::span<const Language> languages) {
  if (languages.empty()) stop_empty_languages();
  LanguageSet set;
  set.reserve(languages.size());
  // Duplicates collapse, so passing English twice yields a set of one language.
  for (const Language language : languages) set.insert(language);
  return LanguageDetectorBuilder(std::move(set));
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_iso_codes_639_1(
    std::span<const IsoCode639_1> iso_codes) {
  return LanguageDetectorBuilder(languages_of_codes(iso_codes, iso_code_639_1_of_language));
}

LanguageDetectorBuilder LanguageDetectorBuilder::from_iso_codes_639_3(
    std::span<const IsoCode639_3> iso_codes) {
  return LanguageDetectorBuilder(languages_of_codes(iso_codes, iso_code_639_3_of_language));
}

bool LanguageDetectorBuilder::with_minimum_relative_distance(double distance) noexcept {
  // Written as a negated range so that NaN fails too: 0.5 is kept, while 1.0 or -0.1 leave the
  // setting unchanged and return false.
  if (!(distance >= 0.0 && distance <= 0.99)) return false;
  minimum_relative_distance_ = distance;
  return true;
}

// Const, so building leaves the builder's languages and settings unchanged.
LanguageDetector LanguageDetectorBuilder::build() const {
  return new_language_detector(languages_, preload_language_models_, low_accuracy_mode_,
                               minimum_relative_distance_);
}

}  // namespace tavelo
