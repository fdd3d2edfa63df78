/*
 * Maps each language to its alphabets and its unique letters through two tables built at compile
 * time, and derives sets and maps by alphabet from them. The alphabet table starts every language
 * at Latin and then overwrites the non-Latin ones. The letter table is spread from a short row
 * list into an array indexed by language, with empty views for languages that have no row. Every
 * public lookup goes through index_of, which stops on a value outside the tables. The derived
 * functions scan all languages with has_alphabet on each call; only unique_script_languages keeps
 * its result, built once from the two other derived functions.
 */
#include "language/language_script.h"

#include <array>
#include <cstddef>

#include "base/stop.h"

namespace tavelo {
namespace {

// A language's alphabets: one, or three for Japanese.
struct AlphabetList {
  // Slots past size are filler and are never read; alphabet_list_of_language exposes only the
  // first size entries.
  std::array<Alphabet, 3> alphabets;
  // In this table it is 1 for every language except Japanese, which has 3.
  std::size_t size;
};

// Fills every slot with the same alphabet, so the unused slots hold a defined value even inside a
// constant expression.
constexpr AlphabetList one(Alphabet a) { return {{a, a, a}, 1}; }

// Evaluated at compile time. Every language starts as Latin and each non-Latin language is then
// overwritten, so a language left out of the lists below reads as Latin. A language named twice
// keeps its last setting.
constexpr std::array<AlphabetList, kLanguageCount> kAlphabetsOfLanguage = [] {
  std::array<AlphabetList, kLanguageCount> table{};
  for (int i = 0; i < kLanguageCount; ++i) {
    table[static_cast<std::size_t>(i)] = one(Alphabet::kLatin);
  }
  const auto set = [&table](Language l, AlphabetList list) {
    table[static_cast<std::size_t>(l)] = list;
  };
  for (Language l : {Language::kArabic, Language::kPersian, Language::kUrdu}) {
    set(l, one(Alphabet::kArabic));
  }
  for (Language l : {Language::kBelarusian, Language::kBulgarian, Language::kKazakh,
                     Language::kMacedonian, Language::kMongolian, Language::kRussian,
                     Language::kSerbian, Language::kUkrainian}) {
    set(l, one(Alphabet::kCyrillic));
  }
  set(Language::kHindi, one(Alphabet::kDevanagari));
  set(Language::kMarathi, one(Alphabet::kDevanagari));
  set(Language::kArmenian, one(Alphabet::kArmenian));
  set(Language::kBengali, one(Alphabet::kBengali));
  set(Language::kGeorgian, one(Alphabet::kGeorgian));
  set(Language::kGreek, one(Alphabet::kGreek));
  set(Language::kGujarati, one(Alphabet::kGujarati));
  set(Language::kPunjabi, one(Alphabet::kGurmukhi));
  set(Language::kChinese, one(Alphabet::kHan));
  set(Language::kKorean, one(Alphabet::kHangul));
  set(Language::kHebrew, one(Alphabet::kHebrew));
  set(Language::kTamil, one(Alphabet::kTamil));
  set(Language::kTelugu, one(Alphabet::kTelugu));
  set(Language::kThai, one(Alphabet::kThai));
  set(Language::kJapanese, {{Alphabet::kHiragana, Alphabet::kKatakana, Alphabet::kHan}, 3});
  return table;
}();

// Reads only each list's first size slots, so the filler in one() lists is not counted; Japanese
// adds one each to Hiragana, Katakana and Han.
constexpr std::size_t count_with(Alphabet alphabet) {
  std::size_t n = 0;
  for (const AlphabetList& list : kAlphabetsOfLanguage) {
    for (std::size_t k = 0; k < list.size; ++k) n += list.alphabets[k] == alphabet;
  }
  return n;
}
// Every language not named above is written in Latin.
static_assert(count_with(Alphabet::kLatin) == 49);
// Matches the eight languages in the Cyrillic loop, so dropping one of them, or overwriting one
// later with another alphabet, fails the build.
static_assert(count_with(Alphabet::kCyrillic) == 8);

// One row of the letter list; rows need not follow language order, since kUniqueLetters places
// each row by its language's index.
struct UniqueLetters {
  Language language;
  std::string_view letters;  // UTF-8, precomposed
};

constexpr UniqueLetters kUniqueLetterRows[] = {
    {Language::kAzerbaijani, "\u018F\u0259"},
    {Language::kCatalan, "\u00CF\u00EF"},
    {Language::kCzech, "\u011A\u011B\u0158\u0159\u016E\u016F"},
    {Language::kEsperanto, "\u0108\u0109\u011C\u011D\u0124\u0125\u0134\u0135\u015C\u015D\u016C\u016D"},
    {Language::kGerman, "\u00DF"},
    {Language::kHungarian, "\u0150\u0151\u0170\u0171"},
    {Language::kKazakh, "\u04D8\u04D9\u0492\u0493\u049A\u049B\u04A2\u04A3\u04B0\u04B1"},
    {Language::kLatvian, "\u0122\u0123\u0136\u0137\u013B\u013C\u0145\u0146"},
    {Language::kLithuanian, "\u0116\u0117\u012E\u012F\u0172\u0173"},
    {Language::kMacedonian, "\u0403\u0453\u0405\u0455\u040C\u045C\u040F\u045F"},
    {Language::kMarathi, "\u0933"},
    {Language::kPolish, "\u0141\u0142\u0143\u0144\u015A\u015B\u0179\u017A"},
    {Language::kRomanian, "\u021A\u0163"},
    {Language::kSerbian, "\u0402\u0452\u040B\u045B"},
    {Language::kSlovak, "\u0139\u013A\u013D\u013E\u0154\u0155"},
    {Language::kSpanish, "\u00BF\u00A1"},
    {Language::kUkrainian, "\u0490\u0491\u0404\u0454\u0407\u0457"},
    {Language::kVietnamese, "\u1EB0\u1EB1\u1EA6\u1EA7\u1EB2\u1EB3\u1EA8\u1EA9\u1EB4\u1EB5\u1EAA\u1EAB"
        "\u1EAE\u1EAF\u1EA4\u1EA5\u1EA0\u1EA1\u1EB6\u1EB7\u1EAC\u1EAD\u1EC0\u1EC1"
        "\u1EBA\u1EBB\u1EC2\u1EC3\u1EBC\u1EBD\u1EC4\u1EC5\u1EBE\u1EBF\u1EC6\u1EC7"
        "\u1EC8\u1EC9\u0128\u0129\u1ECA\u1ECB\u01A0\u01A1\u1ED2\u1ED3\u1EDC\u1EDD"
        "\u1ECE\u1ECF\u1ED4\u1ED5\u1EDE\u1EDF\u1ED6\u1ED7\u1EE0\u1EE1\u1ED0\u1ED1"
        "\u1EDA\u1EDB\u1ED8\u1ED9\u1EE2\u1EE3\u01AF\u01B0\u1EEA\u1EEB\u1EE6\u1EE7"
        "\u1EEC\u1EED\u0168\u0169\u1EEE\u1EEF\u1EE8\u1EE9\u1EE4\u1EE5\u1EF0\u1EF1"
        "\u1EF2\u1EF3\u1EF6\u1EF7\u1EF8\u1EF9\u1EF4\u1EF5"},
    {Language::kYoruba, "\u1E62\u1E63"},
};

// Languages without a row keep a default-constructed, empty view, which unique_letters_of_language
// turns into no value. A language with two rows would keep the later one.
constexpr std::array<std::string_view, kLanguageCount> kUniqueLetters = [] {
  std::array<std::string_view, kLanguageCount> table{};
  for (const UniqueLetters& row : kUniqueLetterRows) {
    table[static_cast<std::size_t>(row.language)] = row.letters;
  }
  return table;
}();

// Checks the enum value against the table size before any table is indexed, so an out-of-range
// value stops instead of reading past the arrays. Both tables have kLanguageCount entries, so one
// bound serves both.
std::size_t index_of(Language language) {
  const auto value = static_cast<std::size_t>(language);
  if (value >= kAlphabetsOfLanguage.size()) stop_unwrap_none();
  return value;
}

// A linear scan over at most three entries.
bool has_alphabet(Language language, Alphabet alphabet) {
  for (Alphabet a : alphabet_list_of_language(language)) {
    if (a == alphabet) return true;
  }
  return false;
}

}  // namespace

// The span points into the constant table, so it stays valid for the whole process and needs no
// allocation.
std::span<const Alphabet> alphabet_list_of_language(Language language) {
  const AlphabetList& list = kAlphabetsOfLanguage[index_of(language)];
  return std::span<const Alphabet>(list.alphabets.data(), list.size);
}

AlphabetSet alphabets_of_language(Language language) {
  const std::span<const Alphabet> list = alphabet_list_of_language(language);
  AlphabetSet set;
  set.reserve(list.size());
  set.insert(list.begin(), list.end());
  return set;
}

std::optional<std::string_view> unique_letters_of_language(Language language) {
  const std::string_view letters = kUniqueLetters[index_of(language)];
  if (letters.empty()) return std::nullopt;
  return letters;
}

// Tests every language in index order with has_alphabet; the cost is the language count times at
// most three comparisons.
LanguageSet languages_with_alphabet(Alphabet alphabet) {
  LanguageSet set;
  for (int i = 0; i < kLanguageCount; ++i) {
    if (has_alphabet(language_at(i), alphabet)) set.insert(language_at(i));
  }
  return set;
}

AlphabetLanguageMap alphabets_with_single_language() {
  AlphabetLanguageMap map;
  // For each alphabet, counts the languages that use it but stops at the second, since only
  // exactly one user matters. For example, Hiragana has only Japanese and gets an entry, while Han
  // has Chinese and Japanese, reaches two users and gets none. Alphabets with no user get no entry
  // either.
  for (int a = 0; a < kAlphabetCount; ++a) {
    const Alphabet alphabet = alphabet_at(a);
    Language only = kNoLanguage;
    int users = 0;
    for (int i = 0; i < kLanguageCount && users < 2; ++i) {
      if (has_alphabet(language_at(i), alphabet)) {
        only = language_at(i);
        ++users;
      }
    }
    if (users == 1) map.emplace(alphabet, only);
  }
  return map;
}

LanguageSet languages_with_single_unique_script(const AlphabetLanguageMap& map) {
  LanguageSet set;
  for (int i = 0; i < kLanguageCount; ++i) {
    const std::span<const Alphabet> list = alphabet_list_of_language(language_at(i));
    // The size check leaves out Japanese, even though Hiragana and Katakana map to it; Chinese is
    // left out because Han has two users and is no key.
    if (list.size() == 1 && map.contains(list[0])) set.insert(language_at(i));
  }
  return set;
}

const LanguageSet& unique_script_languages() {
  // Built by the first caller (others wait on the static's guard) and never
  // freed, so pool threads still running at exit never see it destroyed.
  static const LanguageSet* const kSet =
      new LanguageSet(languages_with_single_unique_script(alphabets_with_single_language()));
  return *kSet;
}

}  // namespace tavelo
