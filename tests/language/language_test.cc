/*
 * Tests the Language enumeration: name parsing with ASCII-only case folding, value order by name,
 * the one-to-one conversions to both ISO code enumerations, the all and spoken sets, the order
 * that puts kNoLanguage first, and Stop on table lookups with kNoLanguage. kNoLanguage has value
 * 75, one past Zulu's 74. A TableDigest check value pins each row of value, name and both codes,
 * catching swaps the round trips cannot see.
 */
#include "language/language.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "base/stop.h"
#include "gtest/gtest.h"
#include "language/iso_code.h"
#include "support/table_digest.h"

namespace tavelo {
namespace {

// Only the exact listed names parse, in any ASCII casing; other names for the same languages,
// non-ASCII spellings, extra characters and a trailing NUL all give kNoLanguage.
TEST(LanguageTest, ParseNameFoldsAsciiCaseOnly) {
  struct Case {
    std::string_view text;
    Language expected;
  };
  const Case cases[] = {
      {"English", Language::kEnglish},
      {"english", Language::kEnglish},
      {"ENGLISH", Language::kEnglish},
      {"eNGLISH", Language::kEnglish},
      {"Bokmal", Language::kBokmal},
      {"BOKMAL", Language::kBokmal},
      {"Thai", Language::kThai},
      {"urdu", Language::kUrdu},
      {"ZULU", Language::kZulu},
      {"Azerbaijani", Language::kAzerbaijani},
      {"Slovene", Language::kSlovene},
      {"Latin", Language::kLatin},
      {" English", kNoLanguage},
      {"English ", kNoLanguage},
      {"Englishs", kNoLanguage},
      {"Englis", kNoLanguage},
      {"", kNoLanguage},
      {"Bokm\xC3\xA5l", kNoLanguage},  // with a ring over the a
      {"Slovenian", kNoLanguage},
      {"Norwegian", kNoLanguage},
      {"Farsi", kNoLanguage},
      {"Sesotho", kNoLanguage},
      {"Azerbaijanis", kNoLanguage},
      // Upper-case dotted I: a Unicode case mapping would give "i".
      {"Engl\xC4\xB0sh", kNoLanguage},
      {"Engl\xC4sh", kNoLanguage},
      {std::string_view("Thai\0", 5), kNoLanguage},
  };
  // The failure message prints the text so a failing case can be told apart.
  for (const Case& c : cases) {
    EXPECT_EQ(parse_language_name(c.text), c.expected) << "text: \"" << c.text << '"';
  }
}

// Every name parses back in any ASCII casing, and format writes the name.
TEST(LanguageTest, NamesRoundTripForEveryLanguage) {
  for (int v = 0; v < kLanguageCount; ++v) {
    const Language language = language_at(v);
    const std::string name(language_name(language));
    std::string lower = name;
    std::string upper = name;
    // Setting bit 5 lowers an ASCII letter and clearing it raises one: 'E' (0x45) | 0x20 gives 'e'
    // (0x65).
    std::transform(name.begin(), name.end(), lower.begin(),
                   [](char c) { return static_cast<char>(c | 0x20); });
    std::transform(name.begin(), name.end(), upper.begin(),
                   [](char c) { return static_cast<char>(c & ~0x20); });
    EXPECT_EQ(parse_language_name(name), language) << name;
    EXPECT_EQ(parse_language_name(lower), language) << name;
    EXPECT_EQ(parse_language_name(upper), language) << name;
    // format_language appends, so the leading "<" must still be there afterwards.
    std::string out = "<";
    format_language(language, out);
    EXPECT_EQ(out, "<" + name);
  }
}

// Values ascend with the names' string order, checked pair by pair below, and kNoLanguage takes
// the value just after the last language.
TEST(LanguageTest, ValuesFollowNameOrder) {
  EXPECT_EQ(language_value(Language::kAfrikaans), 0);
  EXPECT_EQ(language_value(Language::kLatin), 37);
  EXPECT_EQ(language_value(Language::kZulu), 74);
  EXPECT_EQ(language_value(kNoLanguage), 75);
  for (int v = 1; v < kLanguageCount; ++v) {
    EXPECT_LT(language_name(language_at(v - 1)), language_name(language_at(v)));
  }
}

// Each pair is checked both ways: language to code and code back to language.
TEST(LanguageTest, IsoCodesOfLanguages) {
  struct Case {
    Language language;
    IsoCode639_1 iso1;
    IsoCode639_3 iso3;
  };
  const Case cases[] = {
      {Language::kAlbanian, IsoCode639_1::kSq, IsoCode639_3::kSqi},
      {Language::kSwedish, IsoCode639_1::kSv, IsoCode639_3::kSwe},
      {Language::kGerman, IsoCode639_1::kDe, IsoCode639_3::kDeu},
      {Language::kBokmal, IsoCode639_1::kNb, IsoCode639_3::kNob},
      {Language::kPersian, IsoCode639_1::kFa, IsoCode639_3::kFas},
      {Language::kChinese, IsoCode639_1::kZh, IsoCode639_3::kZho},
      {Language::kWelsh, IsoCode639_1::kCy, IsoCode639_3::kCym},
      {Language::kGanda, IsoCode639_1::kLg, IsoCode639_3::kLug},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(iso_code_639_1_of_language(c.language), c.iso1) << language_name(c.language);
    EXPECT_EQ(iso_code_639_3_of_language(c.language), c.iso3) << language_name(c.language);
    EXPECT_EQ(language_from_iso_code_639_1(c.iso1), c.language);
    EXPECT_EQ(language_from_iso_code_639_3(c.iso3), c.language);
  }
}

// The whole language table: each language's value, name and two codes. Two
// languages' codes swapped (Tsonga's and Tswana's, say) keep every round trip
// and every spot check above intact; only a check value of all rows sees it.
TEST(LanguageTest, TableCheckValue) {
  // Each row joins the value, the name and both code texts, so any swap of names or codes between
  // rows changes the check value.
  testing_support::TableDigest digest;
  for (int v = 0; v < kLanguageCount; ++v) {
    const Language language = language_at(v);
    digest.add_row(std::to_string(v) + " " + std::string(language_name(language)) + " " +
                   iso_code_639_1_to_string(iso_code_639_1_of_language(language)) + " " +
                   iso_code_639_3_to_string(iso_code_639_3_of_language(language)));
  }
  EXPECT_EQ(digest.check_value(), "75 rows, f85c1bb78897e777");
}

// Both conversions are one-to-one: language -> code -> language is the
// identity, and so is code -> language -> code.
TEST(LanguageTest, CodeConversionsRoundTrip) {
  // Reusing v as a code value also checks that every code value from 0 to kLanguageCount - 1 maps
  // to a language and back.
  for (int v = 0; v < kLanguageCount; ++v) {
    const Language language = language_at(v);
    EXPECT_EQ(language_from_iso_code_639_1(iso_code_639_1_of_language(language)), language);
    EXPECT_EQ(language_from_iso_code_639_3(iso_code_639_3_of_language(language)), language);
    const auto iso1 = static_cast<IsoCode639_1>(v);
    const auto iso3 = static_cast<IsoCode639_3>(v);
    EXPECT_EQ(iso_code_639_1_of_language(language_from_iso_code_639_1(iso1)), iso1);
    EXPECT_EQ(iso_code_639_3_of_language(language_from_iso_code_639_3(iso3)), iso3);
  }
}

// Sorting makes the comparison independent of the set's iteration order.
std::vector<int> sorted_values(const LanguageSet& set) {
  std::vector<int> values;
  for (Language l : set) values.push_back(language_value(l));
  std::sort(values.begin(), values.end());
  return values;
}

// Size 75 with first value 0 and last value 74 pins the full range of language values.
TEST(LanguageTest, AllAndSpokenSets) {
  const std::vector<int> all = sorted_values(all_languages());
  ASSERT_EQ(all.size(), 75u);
  EXPECT_EQ(all.front(), 0);
  EXPECT_EQ(all.back(), 74);

  // The spoken set is one smaller than all languages, and Latin is the language left out.
  const LanguageSet spoken = all_spoken_languages();
  EXPECT_EQ(spoken.size(), 74u);
  EXPECT_FALSE(spoken.contains(Language::kLatin));
  EXPECT_TRUE(spoken.contains(Language::kAfrikaans));
  EXPECT_TRUE(spoken.contains(Language::kZulu));
  EXPECT_FALSE(spoken.contains(kNoLanguage));
}

// kNoLanguage orders before every language although its value is the largest, and it is not less
// than itself.
TEST(LanguageTest, NoLanguageOrdersFirst) {
  EXPECT_TRUE(optional_language_less(kNoLanguage, Language::kAfrikaans));
  EXPECT_FALSE(optional_language_less(Language::kAfrikaans, kNoLanguage));
  EXPECT_FALSE(optional_language_less(kNoLanguage, kNoLanguage));
  EXPECT_TRUE(optional_language_less(Language::kLatin, Language::kZulu));
}

// format_language stops before writing anything, so out is still empty at the end.
TEST(LanguageTest, NoLanguageStopsTableLookups) {
  std::string out;
  EXPECT_THROW(format_language(kNoLanguage, out), Stop);
  EXPECT_THROW(iso_code_639_1_of_language(kNoLanguage), Stop);
  EXPECT_THROW(language_from_iso_code_639_3(kNoIsoCode639_3), Stop);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tavelo
