// `Language`: the 75 languages the detector knows, with their English names and
// ISO 639 codes, and the language sets built from them.
//
// A `Language` is one byte, 0 to 74, in alphabetical order of the English name
// (0 Afrikaans, 37 Latin, 74 Zulu); languages compare and order by value. The
// value 75 (`kNoLanguage`) means "no language" wherever a language is optional:
// a parse result, a search result, a field that may be empty. It is never a
// member of a `LanguageSet`, and where optional languages are ordered it comes
// before every language (`optional_language_less`).
//
// The English name ("English", "Bokmal", "Slovene") is the text form of a
// language throughout the system; its upper-case form is the member name of the
// Python class. Each language has exactly one code of each ISO kind and each
// code belongs to exactly one language, so the conversions both ways are total.
//
// All data is constant; every function may be called from any thread at once.
// The set functions return a new set owned by the caller; nothing is cached.
// Functions taking a `Language` require one of the 75 languages: `kNoLanguage`
// or any other value stops the call with the standard "unwrap on None" text.
//
// Usage:
//   Language l = parse_language_name("english");            // Language::kEnglish
//   if (l != kNoLanguage) out += language_name(l);           // "English"
//   IsoCode639_1 code = iso_code_639_1_of_language(l);      // IsoCode639_1::kEn
//   LanguageSet every = all_languages();                    // 75 members
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/hash.h"
#include "language/iso_code.h"

namespace tavelo {

enum class Language : std::uint8_t {
  kAfrikaans, kAlbanian, kArabic, kArmenian, kAzerbaijani, kBasque,
  kBelarusian, kBengali, kBokmal, kBosnian, kBulgarian, kCatalan, kChinese,
  kCroatian, kCzech, kDanish, kDutch, kEnglish, kEsperanto, kEstonian,
  kFinnish, kFrench, kGanda, kGeorgian, kGerman, kGreek, kGujarati, kHebrew,
  kHindi, kHungarian, kIcelandic, kIndonesian, kIrish, kItalian, kJapanese,
  kKazakh, kKorean, kLatin, kLatvian, kLithuanian, kMacedonian, kMalay, kMaori,
  kMarathi, kMongolian, kNynorsk, kPersian, kPolish, kPortuguese, kPunjabi,
  kRomanian, kRussian, kSerbian, kShona, kSlovak, kSlovene, kSomali, kSotho,
  kSpanish, kSwahili, kSwedish, kTagalog, kTamil, kTelugu, kThai, kTsonga,
  kTswana, kTurkish, kUkrainian, kUrdu, kVietnamese, kWelsh, kXhosa, kYoruba,
  kZulu,
};

// Number of languages; also the value of "no language".
inline constexpr int kLanguageCount = 75;
inline constexpr Language kNoLanguage = static_cast<Language>(kLanguageCount);

// The language with value `value`, for loops over all languages (0 to 74).
constexpr Language language_at(int value) noexcept { return static_cast<Language>(value); }
constexpr int language_value(Language language) noexcept { return static_cast<int>(language); }

// Order of optional languages: no language first, then by value.
constexpr bool optional_language_less(Language a, Language b) noexcept {
  const int ka = a == kNoLanguage ? -1 : language_value(a);
  const int kb = b == kNoLanguage ? -1 : language_value(b);
  return ka < kb;
}

using LanguageSet = HashSet<Language>;

// The language whose English name equals `text` when ASCII letters are compared
// without case, or `kNoLanguage`. Nothing is trimmed, no Unicode case folding
// takes place. Allocates nothing.
Language parse_language_name(std::string_view text) noexcept;

// The English name ("English"), the text form of a language.
std::string_view language_name(Language language);
// Appends the English name to `out`.
void format_language(Language language, std::string& out);

IsoCode639_1 iso_code_639_1_of_language(Language language);
IsoCode639_3 iso_code_639_3_of_language(Language language);
// The language a code belongs to. The code must be one of the 75.
Language language_from_iso_code_639_1(IsoCode639_1 code);
Language language_from_iso_code_639_3(IsoCode639_3 code);

// A new set of all 75 languages.
LanguageSet all_languages();
// A new set of the 74 spoken languages: all but Latin.
LanguageSet all_spoken_languages();

}  // namespace tavelo
