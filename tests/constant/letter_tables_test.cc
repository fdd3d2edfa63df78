#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "constant/japanese_chars.h"
#include "constant/special_letters.h"
#include "constant/unicode_text.h"
#include "support/table_digest.h"

namespace tavelo {
namespace {

TEST(JapaneseCharsTest, HoldsKanaAndHanOnly) {
  const CharSet& chars = japanese_chars();
  for (char32_t c : {U'あ', U'ゖ', U'ア', U'ｶ', U'ㇰ', U'中', U'々', U'〇', U'\U00020000'}) {
    EXPECT_TRUE(chars.contains(c)) << static_cast<unsigned>(c);
  }
  // U+30FC and U+3001 are Common, U+3099 Inherited, U+1100 Hangul.
  for (char32_t c : {U'ー', U'、', U'\u3099', U'a', U'한', U'\u1100'}) {
    EXPECT_FALSE(chars.contains(c)) << static_cast<unsigned>(c);
  }
  EXPECT_EQ(&japanese_chars(), &chars);
}

TEST(SpecialLettersTest, HoldsTheTableOfLettersAndLanguages) {
  const SpecialLetterTable& table = special_letters_to_languages();
  EXPECT_EQ(table.size(), 44u);
  std::size_t memberships = 0;
  for (const auto& [letters, languages] : table) {
    memberships += languages.size();
    EXPECT_GE(languages.size(), 2u) << letters;
  }
  EXPECT_EQ(memberships, 177u);

  // Every key is pairs of an upper-case letter and a lower-case one (the
  // Turkish "İı" pair is not a case pair, so test each letter's own case).
  for (const auto& [letters, languages] : table) {
    std::vector<std::string> split;
    for (std::size_t i = 0; i < letters.size();) {
      const auto lead = static_cast<unsigned char>(letters[i]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      split.push_back(letters.substr(i, length));
      i += length;
    }
    ASSERT_TRUE(split.size() % 2 == 0 && split.size() >= 2 && split.size() <= 6) << letters;
    for (std::size_t k = 0; k < split.size(); k += 2) {
      EXPECT_NE(to_lowercase(split[k]), split[k]) << letters;
      EXPECT_EQ(to_lowercase(split[k + 1]), split[k + 1]) << letters;
    }
  }

  const struct {
    const char* letters;
    LanguageSet languages;
  } cases[] = {
      {"Éé",
       {Language::kCatalan, Language::kCzech, Language::kFrench, Language::kHungarian,
        Language::kIcelandic, Language::kIrish, Language::kItalian, Language::kPortuguese,
        Language::kSlovak, Language::kSpanish, Language::kVietnamese, Language::kYoruba}},
      {"Øø", {Language::kBokmal, Language::kDanish, Language::kNynorsk}},
      {"\u0406\u0456", {Language::kBelarusian, Language::kKazakh, Language::kUkrainian}},
      {"\u0408\u0458\u0409\u0459\u040A\u045A", {Language::kMacedonian, Language::kSerbian}},
      {"İıĞğ", {Language::kAzerbaijani, Language::kTurkish}},
  };
  for (const auto& c : cases) {
    const auto it = table.find(std::string(c.letters));
    ASSERT_NE(it, table.end()) << c.letters;
    EXPECT_EQ(it->second, c.languages) << c.letters;
  }
  // The Cyrillic rows hold no Latin look-alikes.
  EXPECT_EQ(table.find(std::string("Ii")), table.end());
  EXPECT_EQ(&special_letters_to_languages(), &table);
}

// One row moved to another language keeps the sizes and counts above: the
// check value of every row (letters, then the languages by name) does not.
TEST(SpecialLettersTest, TableCheckValue) {
  std::vector<std::string> rows;
  for (const auto& [letters, languages] : special_letters_to_languages()) {
    std::vector<std::string_view> names;
    for (Language l : languages) names.push_back(language_name(l));
    std::sort(names.begin(), names.end());
    std::string row = letters;
    for (std::string_view name : names) {
      row += ' ';
      row += name;
    }
    rows.push_back(std::move(row));
  }
  std::sort(rows.begin(), rows.end());
  testing_support::TableDigest digest;
  for (const std::string& row : rows) digest.add_row(row);
  EXPECT_EQ(digest.check_value(), "44 rows, f443c25be4ee70dd");
}

}  // namespace
}  // namespace tavelo
