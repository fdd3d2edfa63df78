// Which writing scripts (`Alphabet`) each language is written in, which letters
// mark one language alone, and the language sets and maps derived from them.
//
// Every language has exactly one alphabet except Japanese, which has three
// (Hiragana, Katakana, Han). Nineteen languages have unique letters: a constant
// UTF-8 text of precomposed letters, mostly capital and small pairs ("ß" for
// German, "Țţ" for Romanian). The derived sets answer the detection rules'
// questions: the languages written in an alphabet, the alphabets used by one
// language only, and the languages whose only alphabet is such an alphabet.
//
// All data is constant and every function may run on any thread at once. The
// functions returning sets or maps build a new one for their caller each call,
// except `unique_script_languages`, which is built once on first use and then
// read-only for the rest of the process. Functions taking a `Language` require
// one of the 75 languages (any other value stops the call).
//
// Usage:
//   LanguageSet cyrillic = languages_with_alphabet(Alphabet::kCyrillic);  // 8
//   if (auto letters = unique_letters_of_language(Language::kGerman)) ...  // "ß"
//   for (Alphabet a : alphabet_list_of_language(language)) ...             // no allocation
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "alphabet/alphabet.h"
#include "base/hash.h"
#include "language/language.h"

namespace tavelo {

using AlphabetSet = HashSet<Alphabet>;
using AlphabetLanguageMap = HashMap<Alphabet, Language>;

// The alphabets of a language as constant data, for callers on hot paths.
std::span<const Alphabet> alphabet_list_of_language(Language language);

// A new set of the language's alphabets (room for one, three for Japanese).
AlphabetSet alphabets_of_language(Language language);

// The language's unique letters, or none for the 56 languages without any.
std::optional<std::string_view> unique_letters_of_language(Language language);

// A new set of the languages written in `alphabet`.
LanguageSet languages_with_alphabet(Alphabet alphabet);

// The four language sets by script that the Python class and the detector
// builder offer.
inline LanguageSet all_languages_with_arabic_script() {
  return languages_with_alphabet(Alphabet::kArabic);
}
inline LanguageSet all_languages_with_cyrillic_script() {
  return languages_with_alphabet(Alphabet::kCyrillic);
}
inline LanguageSet all_languages_with_devanagari_script() {
  return languages_with_alphabet(Alphabet::kDevanagari);
}
inline LanguageSet all_languages_with_latin_script() {
  return languages_with_alphabet(Alphabet::kLatin);
}

// A new map from each alphabet that exactly one language uses to that
// language (13 entries; Hiragana and Katakana both map to Japanese). Not
// cached: every new detector computes it and keeps the entries it needs.
AlphabetLanguageMap alphabets_with_single_language();

// A new set of the languages that have exactly one alphabet and whose
// alphabet is a key of `map`.
LanguageSet languages_with_single_unique_script(const AlphabetLanguageMap& map);

// The languages with exactly one alphabet that no other language uses
// (11 languages; not Japanese, which has three). Built once, on first use.
const LanguageSet& unique_script_languages();

}  // namespace tavelo
