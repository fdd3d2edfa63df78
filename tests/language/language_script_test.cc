/*
 * Tests the tables linking each language to its alphabets and unique letters, and the sets and
 * maps derived from them. The helpers turn sets and alphabet lists into sorted, blank-separated
 * names so results compare as text whatever their iteration order, and decode turns unique-letter
 * strings into code points for counting and overlap checks. Spot checks pin single entries,
 * TableDigest check values pin both whole tables, and structural checks show that list and set
 * forms agree, unique letters are disjoint across languages, and unique_script_languages returns
 * the same object on each call.
 */
#include "language/language_script.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "support/table_digest.h"

namespace tavelo {
namespace {

// Sorted, blank-separated names: a compact dump of a set to compare with.
std::string joined_sorted(std::vector<std::string_view> names) {
  // Sorting makes the result independent of the order the set or list yields names in.
  std::sort(names.begin(), names.end());
  std::string out;
  for (std::string_view name : names) {
    // Blanks go only between names, so an empty input gives "" and one name gives just that name.
    if (!out.empty()) out += ' ';
    out += name;
  }
  return out;
}

// Overload for a set of languages, compared through their names.
std::string names_of(const LanguageSet& set) {
  std::vector<std::string_view> names;
  for (Language l : set) names.push_back(language_name(l));
  return joined_sorted(std::move(names));
}

// Overload for alphabet lists, compared through their script names.
std::string names_of(std::span<const Alphabet> alphabets) {
  std::vector<std::string_view> names;
  for (Alphabet a : alphabets) names.push_back(alphabet_script_name(a));
  return joined_sorted(std::move(names));
}

// Decodes UTF-8 of at most three bytes per character (all unique letters are
// in the Basic Multilingual Plane).
std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte fixes the length: below 0x80 one byte, below 0xE0 two, otherwise three. For
    // "ß" (C3 9F), n is 2, c starts as 0x03, and (0x03 << 6) | 0x1F gives 0xDF.
    const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

// Japanese is the only case with several alphabets; Serbian and Bosnian differ here, as Cyrillic
// and Latin.
TEST(LanguageScriptTest, AlphabetsOfLanguage) {
  struct Case {
    Language language;
    std::string_view alphabets;
  };
  const Case cases[] = {
      {Language::kJapanese, "Han Hiragana Katakana"},
      {Language::kChinese, "Han"},
      {Language::kKorean, "Hangul"},
      {Language::kPunjabi, "Gurmukhi"},
      {Language::kPersian, "Arabic"},
      {Language::kUrdu, "Arabic"},
      {Language::kSerbian, "Cyrillic"},
      {Language::kBosnian, "Latin"},
      {Language::kLatin, "Latin"},
      {Language::kAzerbaijani, "Latin"},
      {Language::kKazakh, "Cyrillic"},
      {Language::kMongolian, "Cyrillic"},
      {Language::kMarathi, "Devanagari"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(names_of(alphabet_list_of_language(c.language)), c.alphabets)
        << language_name(c.language);
  }
  // The set form holds the same alphabets; only Japanese has more than one.
  for (int v = 0; v < kLanguageCount; ++v) {
    const Language l = language_at(v);
    const auto list = alphabet_list_of_language(l);
    const AlphabetSet set = alphabets_of_language(l);
    EXPECT_EQ(list.size(), l == Language::kJapanese ? 3u : 1u) << language_name(l);
    EXPECT_EQ(set.size(), list.size()) << language_name(l);
    for (Alphabet a : list) EXPECT_TRUE(set.contains(a)) << language_name(l);
  }
}

// Check values of the two tables per language: its alphabets (in list
// order) and its unique letters.
TEST(LanguageScriptTest, TableCheckValues) {
  // Only languages with unique letters add a letters row, so that digest counts 19 rows against 75
  // for alphabets.
  testing_support::TableDigest alphabets;
  testing_support::TableDigest letters;
  for (int v = 0; v < kLanguageCount; ++v) {
    const Language l = language_at(v);
    std::string row(language_name(l));
    for (Alphabet a : alphabet_list_of_language(l)) {
      row += ' ';
      row += alphabet_script_name(a);
    }
    alphabets.add_row(row);
    // An empty optional means the language has no unique letters, as for English and French.
    if (const auto unique = unique_letters_of_language(l)) {
      letters.add_row(std::string(language_name(l)) + " " + std::string(*unique));
    }
  }
  EXPECT_EQ(alphabets.check_value(), "75 rows, 4f6b5740b6c7988d");
  EXPECT_EQ(letters.check_value(), "19 rows, 9dbf029c0e1cb2fc");
}

TEST(LanguageScriptTest, UniqueLettersSpotChecks) {
  EXPECT_FALSE(unique_letters_of_language(Language::kEnglish).has_value());
  EXPECT_FALSE(unique_letters_of_language(Language::kFrench).has_value());
  EXPECT_EQ(unique_letters_of_language(Language::kGerman), "\u00DF");
  EXPECT_EQ(unique_letters_of_language(Language::kMarathi), "\u0933");
  EXPECT_EQ(unique_letters_of_language(Language::kRomanian), "\u021A\u0163");
  // These two are the inverted question and exclamation marks, which is why Spanish fails the
  // own-script check below.
  EXPECT_EQ(unique_letters_of_language(Language::kSpanish), "\u00BF\u00A1");
  const std::string_view vietnamese = *unique_letters_of_language(Language::kVietnamese);
  // 268 bytes decode to 92 code points because each letter takes more than one UTF-8 byte.
  EXPECT_EQ(vietnamese.size(), 268u);
  EXPECT_EQ(decode(vietnamese).size(), 92u);
}

// Each letter is in the language's own alphabet (Spanish's inverted marks are
// Common) and no letter belongs to two languages.
TEST(LanguageScriptTest, UniqueLettersAreOwnScriptAndDisjoint) {
  // Pairs of code point and language, sorted so equal code points become neighbours and a shared
  // letter shows as two adjacent equal firsts naming both languages.
  std::vector<std::pair<char32_t, Language>> seen;
  int with_letters = 0;
  for (int v = 0; v < kLanguageCount; ++v) {
    const Language l = language_at(v);
    const auto letters = unique_letters_of_language(l);
    if (!letters) continue;
    ++with_letters;
    ASSERT_FALSE(letters->empty());
    // The first listed alphabet counts as the language's own.
    const Alphabet own = alphabet_list_of_language(l)[0];
    EXPECT_EQ(alphabet_covers_text(own, *letters), l != Language::kSpanish) << language_name(l);
    for (char32_t c : decode(*letters)) seen.emplace_back(c, l);
  }
  // Matches the 19 rows of the letters check value.
  EXPECT_EQ(with_letters, 19);
  std::sort(seen.begin(), seen.end());
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_NE(seen[i - 1].first, seen[i].first)
        << language_name(seen[i - 1].second) << " and " << language_name(seen[i].second);
  }
}

TEST(LanguageScriptTest, LanguagesWithAlphabet) {
  EXPECT_EQ(names_of(all_languages_with_arabic_script()), "Arabic Persian Urdu");
  EXPECT_EQ(names_of(all_languages_with_devanagari_script()), "Hindi Marathi");
  EXPECT_EQ(names_of(all_languages_with_cyrillic_script()),
            "Belarusian Bulgarian Kazakh Macedonian Mongolian Russian Serbian Ukrainian");
  // Latin is listed in the Latin set, while Serbian is excluded since its alphabet is Cyrillic.
  const LanguageSet latin = all_languages_with_latin_script();
  EXPECT_EQ(latin.size(), 49u);
  EXPECT_TRUE(latin.contains(Language::kLatin));
  EXPECT_FALSE(latin.contains(Language::kSerbian));
  EXPECT_EQ(names_of(languages_with_alphabet(Alphabet::kHan)), "Chinese Japanese");
  // Every language is counted once per alphabet: 75 plus Japanese's two extra.
  std::size_t total = 0;
  // Summing per alphabet counts each language once for each alphabet it uses.
  for (int a = 0; a < kAlphabetCount; ++a) total += languages_with_alphabet(alphabet_at(a)).size();
  EXPECT_EQ(total, 77u);
}

// Only alphabets used by exactly one language appear; Hiragana and Katakana both map to Japanese,
// while Han, shared with Chinese, is absent.
TEST(LanguageScriptTest, AlphabetsWithSingleLanguage) {
  const AlphabetLanguageMap map = alphabets_with_single_language();
  EXPECT_EQ(map.size(), 13u);
  EXPECT_EQ(map.at(Alphabet::kHiragana), Language::kJapanese);
  EXPECT_EQ(map.at(Alphabet::kKatakana), Language::kJapanese);
  EXPECT_EQ(map.at(Alphabet::kGurmukhi), Language::kPunjabi);
  EXPECT_EQ(map.at(Alphabet::kHangul), Language::kKorean);
  for (Alphabet a : {Alphabet::kArabic, Alphabet::kCyrillic, Alphabet::kDevanagari,
                     Alphabet::kHan, Alphabet::kLatin}) {
    EXPECT_FALSE(map.contains(a)) << alphabet_script_name(a);
  }
}

// A language is chosen when its only alphabet is one of the map's keys: an empty map chooses none,
// and the Han key picks Chinese but not Japanese.
TEST(LanguageScriptTest, LanguagesWithSingleUniqueScriptOfAMap) {
  struct Case {
    AlphabetLanguageMap map;
    std::string_view expected;
  };
  std::vector<Case> cases;
  cases.push_back({{}, ""});
  // Japanese has three alphabets, so one of them as a key never selects it.
  cases.push_back({{{Alphabet::kHiragana, Language::kJapanese}}, ""});
  cases.push_back({{{Alphabet::kHan, Language::kChinese}}, "Chinese"});
  // Only the keys count, not the languages they map to.
  cases.push_back({{{Alphabet::kThai, Language::kEnglish}, {Alphabet::kGreek, Language::kGreek}},
                   "Greek Thai"});
  for (const Case& c : cases) {
    EXPECT_EQ(names_of(languages_with_single_unique_script(c.map)), c.expected);
  }
}

// Equal addresses show the set is built on the first call and the same object is returned
// afterwards.
TEST(LanguageScriptTest, UniqueScriptLanguagesBuiltOnce) {
  const LanguageSet& set = unique_script_languages();
  EXPECT_EQ(names_of(set),
            "Armenian Bengali Georgian Greek Gujarati Hebrew Korean Punjabi Tamil Telugu Thai");
  EXPECT_EQ(&unique_script_languages(), &set);
}

}  // namespace
}  // namespace tavelo
