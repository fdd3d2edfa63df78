/*
 * Holds one constant table row per language, giving its English name and both ISO codes, and
 * answers every conversion from it. Name lookup is a case-insensitive linear scan bounded by name
 * length. Code-to-language lookups use two reverse arrays built at compile time from the same
 * table. Language-to-name and language-to-code lookups read the row directly. Compile-time checks
 * hold the names to a fixed shape and strict alphabetical order.
 */
#include "language/language.h"

#include <array>

#include "base/stop.h"
#include "language/internal/ascii.h"

namespace tavelo {
namespace {

// A row's position equals its `Language` value, so the table must list the languages in
// enumeration order.
struct LanguageRow {
  std::string_view name;  // English name: 4 to 11 ASCII letters, first upper case
  IsoCode639_1 iso_639_1;
  IsoCode639_3 iso_639_3;
};

// One row per language, in value order.
constexpr std::array<LanguageRow, kLanguageCount> kLanguageTable = {{
    {"Afrikaans", IsoCode639_1::kAf, IsoCode639_3::kAfr},
    {"Albanian", IsoCode639_1::kSq, IsoCode639_3::kSqi},
    {"Arabic", IsoCode639_1::kAr, IsoCode639_3::kAra},
    {"Armenian", IsoCode639_1::kHy, IsoCode639_3::kHye},
    {"Azerbaijani", IsoCode639_1::kAz, IsoCode639_3::kAze},
    {"Basque", IsoCode639_1::kEu, IsoCode639_3::kEus},
    {"Belarusian", IsoCode639_1::kBe, IsoCode639_3::kBel},
    {"Bengali", IsoCode639_1::kBn, IsoCode639_3::kBen},
    {"Bokmal", IsoCode639_1::kNb, IsoCode639_3::kNob},
    {"Bosnian", IsoCode639_1::kBs, IsoCode639_3::kBos},
    {"Bulgarian", IsoCode639_1::kBg, IsoCode639_3::kBul},
    {"Catalan", IsoCode639_1::kCa, IsoCode639_3::kCat},
    {"Chinese", IsoCode639_1::kZh, IsoCode639_3::kZho},
    {"Croatian", IsoCode639_1::kHr, IsoCode639_3::kHrv},
    {"Czech", IsoCode639_1::kCs, IsoCode639_3::kCes},
    {"Danish", IsoCode639_1::kDa, IsoCode639_3::kDan},
    {"Dutch", IsoCode639_1::kNl, IsoCode639_3::kNld},
    {"English", IsoCode639_1::kEn, IsoCode639_3::kEng},
    {"Esperanto", IsoCode639_1::kEo, IsoCode639_3::kEpo},
    {"Estonian", IsoCode639_1::kEt, IsoCode639_3::kEst},
    {"Finnish", IsoCode639_1::kFi, IsoCode639_3::kFin},
    {"French", IsoCode639_1::kFr, IsoCode639_3::kFra},
    {"Ganda", IsoCode639_1::kLg, IsoCode639_3::kLug},
    {"Georgian", IsoCode639_1::kKa, IsoCode639_3::kKat},
    {"German", IsoCode639_1::kDe, IsoCode639_3::kDeu},
    {"Greek", IsoCode639_1::kEl, IsoCode639_3::kEll},
    {"Gujarati", IsoCode639_1::kGu, IsoCode639_3::kGuj},
    {"Hebrew", IsoCode639_1::kHe, IsoCode639_3::kHeb},
    {"Hindi", IsoCode639_1::kHi, IsoCode639_3::kHin},
    {"Hungarian", IsoCode639_1::kHu, IsoCode639_3::kHun},
    {"Icelandic", IsoCode639_1::kIs, IsoCode639_3::kIsl},
    {"Indonesian", IsoCode639_1::kId, IsoCode639_3::kInd},
    {"Irish", IsoCode639_1::kGa, IsoCode639_3::kGle},
    {"Italian", IsoCode639_1::kIt, IsoCode639_3::kIta},
    {"Japanese", IsoCode639_1::kJa, IsoCode639_3::kJpn},
    {"Kazakh", IsoCode639_1::kKk, IsoCode639_3::kKaz},
    {"Korean", IsoCode639_1::kKo, IsoCode639_3::kKor},
    {"Latin", IsoCode639_1::kLa, IsoCode639_3::kLat},
    {"Latvian", IsoCode639_1::kLv, IsoCode639_3::kLav},
    {"Lithuanian", IsoCode639_1::kLt, IsoCode639_3::kLit},
    {"Macedonian", IsoCode639_1::kMk, IsoCode639_3::kMkd},
    {"Malay", IsoCode639_1::kMs, IsoCode639_3::kMsa},
    {"Maori", IsoCode639_1::kMi, IsoCode639_3::kMri},
    {"Marathi", IsoCode639_1::kMr, IsoCode639_3::kMar},
    {"Mongolian", IsoCode639_1::kMn, IsoCode639_3::kMon},
    {"Nynorsk", IsoCode639_1::kNn, IsoCode639_3::kNno},
    {"Persian", IsoCode639_1::kFa, IsoCode639_3::kFas},
    {"Polish", IsoCode639_1::kPl, IsoCode639_3::kPol},
    {"Portuguese", IsoCode639_1::kPt, IsoCode639_3::kPor},
    {"Punjabi", IsoCode639_1::kPa, IsoCode639_3::kPan},
    {"Romanian", IsoCode639_1::kRo, IsoCode639_3::kRon},
    {"Russian", IsoCode639_1::kRu, IsoCode639_3::kRus},
    {"Serbian", IsoCode639_1::kSr, IsoCode639_3::kSrp},
    {"Shona", IsoCode639_1::kSn, IsoCode639_3::kSna},
    {"Slovak", IsoCode639_1::kSk, IsoCode639_3::kSlk},
    {"Slovene", IsoCode639_1::kSl, IsoCode639_3::kSlv},
    {"Somali", IsoCode639_1::kSo, IsoCode639_3::kSom},
    {"Sotho", IsoCode639_1::kSt, IsoCode639_3::kSot},
    {"Spanish", IsoCode639_1::kEs, IsoCode639_3::kSpa},
    {"Swahili", IsoCode639_1::kSw, IsoCode639_3::kSwa},
    {"Swedish", IsoCode639_1::kSv, IsoCode639_3::kSwe},
    {"Tagalog", IsoCode639_1::kTl, IsoCode639_3::kTgl},
    {"Tamil", IsoCode639_1::kTa, IsoCode639_3::kTam},
    {"Telugu", IsoCode639_1::kTe, IsoCode639_3::kTel},
    {"Thai", IsoCode639_1::kTh, IsoCode639_3::kTha},
    {"Tsonga", IsoCode639_1::kTs, IsoCode639_3::kTso},
    {"Tswana", IsoCode639_1::kTn, IsoCode639_3::kTsn},
    {"Turkish", IsoCode639_1::kTr, IsoCode639_3::kTur},
    {"Ukrainian", IsoCode639_1::kUk, IsoCode639_3::kUkr},
    {"Urdu", IsoCode639_1::kUr, IsoCode639_3::kUrd},
    {"Vietnamese", IsoCode639_1::kVi, IsoCode639_3::kVie},
    {"Welsh", IsoCode639_1::kCy, IsoCode639_3::kCym},
    {"Xhosa", IsoCode639_1::kXh, IsoCode639_3::kXho},
    {"Yoruba", IsoCode639_1::kYo, IsoCode639_3::kYor},
    {"Zulu", IsoCode639_1::kZu, IsoCode639_3::kZul},
}};

// Bounds on name length, checked against the table below and used by `parse_language_name` to
// reject other lengths before scanning.
constexpr std::size_t kShortestName = 4;
constexpr std::size_t kLongestName = 11;

// Runs at compile time, so a new row with a lower-case first letter, a non-letter or a name out of
// order fails the build.
constexpr bool names_are_well_formed() {
  for (std::size_t i = 0; i < kLanguageTable.size(); ++i) {
    const std::string_view name = kLanguageTable[i].name;
    if (name.size() < kShortestName || name.size() > kLongestName) return false;
    if (name[0] < 'A' || name[0] > 'Z') return false;
    for (std::size_t k = 1; k < name.size(); ++k) {
      if (name[k] < 'a' || name[k] > 'z') return false;
    }
    // Alphabetical order makes the names distinct, also without case.
    if (i > 0 && !(kLanguageTable[i - 1].name < name)) return false;
  }
  return true;
}
static_assert(names_are_well_formed());

// Reverse tables from code value to language value; every slot is filled
// exactly once, which the static_asserts below check.
template <class Code, Code LanguageRow::*field>
constexpr std::array<Language, kIsoCodeCount> reverse_table() {
  std::array<Language, kIsoCodeCount> table{};
  // Slots start as `kNoLanguage` so that a code written twice shows up: the second write finds the
  // slot taken.
  table.fill(kNoLanguage);
  for (int i = 0; i < kLanguageCount; ++i) {
    // The member pointer picks which code column is read; for Albanian the ISO 639-1 column gives
    // 56, so slot 56 receives language value 1.
    const auto code = static_cast<std::size_t>(kLanguageTable[static_cast<std::size_t>(i)].*field);
    if (code >= table.size() || table[code] != kNoLanguage) return {};
    table[code] = language_at(i);
  }
  return table;
}

constexpr auto kLanguageOfIso1 = reverse_table<IsoCode639_1, &LanguageRow::iso_639_1>();
constexpr auto kLanguageOfIso3 = reverse_table<IsoCode639_3, &LanguageRow::iso_639_3>();

constexpr bool is_complete(const std::array<Language, kIsoCodeCount>& table) {
  for (Language l : table) {
    if (l == kNoLanguage || language_value(l) >= kLanguageCount) return false;
  }
  return true;
}
// The two counts must agree so that the reverse arrays have one language for every code slot.
static_assert(kIsoCodeCount == kLanguageCount);
static_assert(is_complete(kLanguageOfIso1), "each ISO 639-1 code belongs to one language");
static_assert(is_complete(kLanguageOfIso3), "each ISO 639-3 code belongs to one language");

// Every per-language accessor goes through here, so `kNoLanguage` (75) or any larger byte stops
// the call instead of indexing past the table.
const LanguageRow& row(Language language) {
  const auto value = static_cast<std::size_t>(language);
  if (value >= kLanguageTable.size()) stop_unwrap_none();
  return kLanguageTable[value];
}

// Builds a new set on each call by walking every value from 0 to 74 and leaving out the one equal
// to `skipped`.
LanguageSet languages_except(Language skipped) {
  LanguageSet set;
  set.reserve(kLanguageCount);
  for (int i = 0; i < kLanguageCount; ++i) {
    if (language_at(i) != skipped) set.insert(language_at(i));
  }
  return set;
}

}  // namespace

Language parse_language_name(std::string_view text) noexcept {
  // No name is shorter than 4 or longer than 11 letters, so a text such as "Fr", or a long
  // sentence, returns at once without a scan.
  if (text.size() < kShortestName || text.size() > kLongestName) return kNoLanguage;
  // A linear scan over 75 short names; testing the length before the folded compare skips most
  // rows cheaply.
  for (int i = 0; i < kLanguageCount; ++i) {
    const std::string_view name = kLanguageTable[static_cast<std::size_t>(i)].name;
    // Example: "ENGLISH" has 7 letters, so rows such as "Bengali" are compared and differ, and the
    // row "English" folds equal, which returns value 17.
    if (name.size() == text.size() && internal::compare_ascii_folded(text, name) == 0) {
      return language_at(i);
    }
  }
  return kNoLanguage;
}

std::string_view language_name(Language language) { return row(language).name; }

// Appends rather than replaces, so several names can be joined in one buffer.
void format_language(Language language, std::string& out) { out += row(language).name; }

// Reads the row's code column; `row` has already stopped the call for any value outside 0 to 74.
IsoCode639_1 iso_code_639_1_of_language(Language language) { return row(language).iso_639_1; }

IsoCode639_3 iso_code_639_3_of_language(Language language) { return row(language).iso_639_3; }

Language language_from_iso_code_639_1(IsoCode639_1 code) {
  const auto value = static_cast<std::size_t>(code);
  // Values past 74, including `kNoIsoCode639_1`, stop the call rather than read past the array.
  if (value >= kLanguageOfIso1.size()) stop_unwrap_none();
  return kLanguageOfIso1[value];
}

Language language_from_iso_code_639_3(IsoCode639_3 code) {
  const auto value = static_cast<std::size_t>(code);
  if (value >= kLanguageOfIso3.size()) stop_unwrap_none();
  return kLanguageOfIso3[value];
}

// `kNoLanguage` is never a table row, so skipping it removes nothing and the set holds all 75.
LanguageSet all_languages() { return languages_except(kNoLanguage); }

// Latin is the one language left out, which gives 74.
LanguageSet all_spoken_languages() { return languages_except(Language::kLatin); }

}  // namespace tavelo
