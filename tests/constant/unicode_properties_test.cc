#include "constant/internal/unicode_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "constant/internal/class_properties.h"

namespace tavelo::internal {
namespace {

// The scanners' table against the character classes' tables: two
// generators read the same Unicode 16.0 data into different layouts. For
// every code point the category class, White_Space and the script must agree
// with the classes \p{L}, \p{Nd}, \p{N}, \p{P}, \p{White_Space} and the
// eleven scripts. This catches a wrong bit layout, a wrong script number or a
// block stored at the wrong place in either.
TEST(UnicodePropertiesTest, AgreesWithTheClassTablesOnEveryCodePoint) {
  const auto table = [](std::string_view name) {
    return CodePointTable(*property_class(name).set);
  };
  const CodePointTable letter = table("L");
  const CodePointTable decimal = table("Nd");
  const CodePointTable number = table("N");
  const CodePointTable punctuation = table("P");
  const CodePointTable white_space = table("White_Space");
  const char* const script_names[] = {"Bengali", "Devanagari", "Gujarati", "Gurmukhi",
                                      "Han",     "Hangul",     "Hiragana", "Katakana",
                                      "Tamil",   "Telugu",     "Thai"};
  std::vector<CodePointTable> scripts;
  for (const char* name : script_names) scripts.push_back(table(name));

  int mismatches = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    std::uint8_t category = 0;
    if (letter.contains(c)) category = kCategoryLetter;
    else if (decimal.contains(c)) category = kCategoryDecimal;
    else if (number.contains(c)) category = kCategoryOtherNumber;
    else if (punctuation.contains(c)) category = kCategoryPunctuation;
    std::uint8_t script_number = 0;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      if (scripts[i].contains(c)) script_number = static_cast<std::uint8_t>(i + 1);
    }
    const std::uint8_t expected = static_cast<std::uint8_t>(
        category | (white_space.contains(c) ? kWhiteSpaceBit : 0) | (script_number << 4));
    const std::uint8_t actual = unicode_properties(c);
    if (actual != expected && ++mismatches <= 20) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << ": table "
                    << int{actual} << ", classes " << int{expected};
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(UnicodePropertiesTest, DecodesEveryEncodingLengthAndGuardsTheEnd) {
  const struct {
    const char* bytes;
    std::size_t length;
    std::uint8_t props;
  } cases[] = {
      {"a", 1, kCategoryLetter},
      {"\xC2\xA0", 2, kWhiteSpaceBit},                                           // U+00A0
      {"\xE0\xA4\x95", 3, kCategoryLetter | (unicode16::kScriptDevanagari << 4)},  // U+0915
      {"\xF0\xA0\x80\x80", 4, kCategoryLetter | (unicode16::kScriptHan << 4)},     // U+20000
      {"\xF4\x90\x80\x80", 4, 0},  // above U+10FFFF
      {"\x80", 1, 0},
      {"\xC0\xAF", 1, 0},          // overlong lead
      {"\xF8", 1, 0},
  };
  for (const auto& c : cases) {
    const std::string text(c.bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t length = 0;
    EXPECT_EQ(next_properties(p, p + text.size(), &length), c.props) << text;
    EXPECT_EQ(length, c.length) << text;
    // Cut one byte short, a multi-byte sequence counts as one bad byte.
    if (text.size() > 1) {
      EXPECT_EQ(next_properties(p, p + text.size() - 1, &length), 0) << text;
      EXPECT_EQ(length, 1u);
    }
  }
}

}  // namespace
}  // namespace tavelo::internal
