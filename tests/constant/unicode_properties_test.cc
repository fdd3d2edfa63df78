#include "constant/internal/unicode_properties.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <string>

namespace tavelo::internal {
namespace {

// The generated table (Unicode 16.0) against ICU's own data (an older
// Unicode version): for every code point that ICU knows as assigned, the
// category class, White_Space and the script must agree. This catches a
// wrong bit layout, a wrong script number or a block stored at the wrong
// place; the characters new in 16.0 are only covered by the vector tests.
TEST(UnicodePropertiesTest, AgreesWithIcuOnEveryCharacterItKnows) {
  const UScriptCode scripts[] = {USCRIPT_BENGALI, USCRIPT_DEVANAGARI, USCRIPT_GUJARATI,
                                 USCRIPT_GURMUKHI, USCRIPT_HAN,       USCRIPT_HANGUL,
                                 USCRIPT_HIRAGANA, USCRIPT_KATAKANA,  USCRIPT_TAMIL,
                                 USCRIPT_TELUGU,   USCRIPT_THAI};
  int mismatches = 0;
  for (UChar32 c = 0; c < 0x110000; ++c) {
    const std::int8_t type = u_charType(c);
    if (type == U_UNASSIGNED) continue;
    const std::uint32_t mask = U_MASK(type);
    std::uint8_t category = 0;
    if (mask & U_GC_L_MASK) category = kCategoryLetter;
    else if (type == U_DECIMAL_DIGIT_NUMBER) category = kCategoryDecimal;
    else if (mask & U_GC_N_MASK) category = kCategoryOtherNumber;
    else if (mask & U_GC_P_MASK) category = kCategoryPunctuation;
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    std::uint8_t script_number = 0;
    for (std::uint8_t i = 0; i < std::size(scripts); ++i) {
      if (scripts[i] == script) script_number = static_cast<std::uint8_t>(i + 1);
    }
    const std::uint8_t expected =
        static_cast<std::uint8_t>(category | (u_isUWhiteSpace(c) ? kWhiteSpaceBit : 0) |
                                  (script_number << 4));
    const std::uint8_t actual = unicode_properties(static_cast<char32_t>(c));
    if (actual != expected && ++mismatches <= 20) {
      ADD_FAILURE() << "U+" << std::hex << c << ": table " << int{actual} << ", ICU "
                    << int{expected};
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
