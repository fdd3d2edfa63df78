/*
 * Tests the two ISO 639 code enumerations: parsing text into codes with ASCII-only case folding,
 * the agreement between values, text forms and member names, and the appending formatters. Parsers
 * give kNoIsoCode639_1 or kNoIsoCode639_3 for any text that is not exactly a listed code in some
 * ASCII casing, and the text functions stop on those values. Values follow the alphabetical order
 * of each enumeration's own texts, so one language can sit at different values in the two. A
 * TableDigest check value pins every member name at its value.
 */
#include "language/iso_code.h"

#include <string>
#include <string_view>

#include "base/stop.h"
#include "gtest/gtest.h"
#include "support/table_digest.h"

namespace tavelo {
namespace {

// Folds only the bytes a to z, leaving every other byte as it is, so "sq" gives "SQ".
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// Only exactly two letters that form a listed code parse; wrong length, padding, unlisted pairs,
// non-ASCII bytes and an embedded NUL all give kNoIsoCode639_1.
TEST(IsoCodeTest, ParseIso6391FoldsAsciiCaseOnly) {
  struct Case {
    std::string_view text;
    IsoCode639_1 expected;
  };
  // "E@" and "e`" use the bytes just below 'A' and 'a', which a range check one too wide would
  // wrongly fold into letters.
  const Case cases[] = {
      {"en", IsoCode639_1::kEn},   {"EN", IsoCode639_1::kEn},
      {"En", IsoCode639_1::kEn},   {"eN", IsoCode639_1::kEn},
      {"af", IsoCode639_1::kAf},   {"zu", IsoCode639_1::kZu},
      {"sq", IsoCode639_1::kSq},   {"nb", IsoCode639_1::kNb},
      {"eng", kNoIsoCode639_1},    {"", kNoIsoCode639_1},
      {" en", kNoIsoCode639_1},    {"en ", kNoIsoCode639_1},
      {"e", kNoIsoCode639_1},      {"xx", kNoIsoCode639_1},
      {"no", kNoIsoCode639_1},     {"aa", kNoIsoCode639_1},
      {"zz", kNoIsoCode639_1},     {"\xC3\xA9", kNoIsoCode639_1},
      {"e\xC3", kNoIsoCode639_1},  {std::string_view("e\0", 2), kNoIsoCode639_1},
      {"E@", kNoIsoCode639_1},     {"e`", kNoIsoCode639_1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_iso_code_639_1(c.text), c.expected) << "text: \"" << c.text << '"';
  }
}

// Other three-letter codes for the same languages, such as "ger" and "alb", are rejected; only the
// listed forms "deu" and "sqi" parse.
TEST(IsoCodeTest, ParseIso6393FoldsAsciiCaseOnly) {
  struct Case {
    std::string_view text;
    IsoCode639_3 expected;
  };
  const Case cases[] = {
      {"eng", IsoCode639_3::kEng}, {"ENG", IsoCode639_3::kEng},
      {"Eng", IsoCode639_3::kEng}, {"afr", IsoCode639_3::kAfr},
      {"zul", IsoCode639_3::kZul}, {"sqi", IsoCode639_3::kSqi},
      {"deu", IsoCode639_3::kDeu}, {"ger", kNoIsoCode639_3},
      {"alb", kNoIsoCode639_3},    {"en", kNoIsoCode639_3},
      {"", kNoIsoCode639_3},       {" eng", kNoIsoCode639_3},
      {"eng ", kNoIsoCode639_3},   {"engl", kNoIsoCode639_3},
      {"xyz", kNoIsoCode639_3},    {"en\xC3", kNoIsoCode639_3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_iso_code_639_3(c.text), c.expected) << "text: \"" << c.text << '"';
  }
}

// Each enumeration is ordered by its own texts, so kHrv is 24 while kHr is 25, and kSq 56 while
// kSqi is 57.
TEST(IsoCodeTest, ValuesFollowCodeOrder) {
  EXPECT_EQ(static_cast<int>(IsoCode639_1::kSq), 56);
  EXPECT_EQ(static_cast<int>(IsoCode639_3::kSqi), 57);
  EXPECT_EQ(static_cast<int>(IsoCode639_1::kSv), 59);
  EXPECT_EQ(static_cast<int>(IsoCode639_3::kSwe), 60);
  EXPECT_EQ(static_cast<int>(IsoCode639_1::kHr), 25);
  EXPECT_EQ(static_cast<int>(IsoCode639_3::kHrv), 24);
  EXPECT_EQ(static_cast<int>(IsoCode639_1::kZu), 74);
  EXPECT_EQ(static_cast<int>(IsoCode639_3::kZul), 74);
}

// Every code's texts: member name upper case, text form lower case of the
// same letters, and both parse back to the code. Codes strictly ascend.
TEST(IsoCodeTest, TextsRoundTripForEveryCode) {
  // An empty previous text is less than any non-empty one, so the first code passes EXPECT_LT.
  std::string previous1;
  std::string previous3;
  for (int v = 0; v < kIsoCodeCount; ++v) {
    const auto code1 = static_cast<IsoCode639_1>(v);
    const std::string text1 = iso_code_639_1_to_string(code1);
    // ASSERT ends the test on a wrong length before upper and parse are run on that text.
    ASSERT_EQ(text1.size(), 2u);
    EXPECT_EQ(upper(text1), iso_code_639_1_member_name(code1));
    EXPECT_EQ(parse_iso_code_639_1(text1), code1);
    EXPECT_EQ(parse_iso_code_639_1(upper(text1)), code1);
    EXPECT_LT(previous1, text1);
    previous1 = text1;

    const auto code3 = static_cast<IsoCode639_3>(v);
    const std::string text3 = iso_code_639_3_to_string(code3);
    ASSERT_EQ(text3.size(), 3u);
    EXPECT_EQ(upper(text3), iso_code_639_3_member_name(code3));
    EXPECT_EQ(parse_iso_code_639_3(text3), code3);
    EXPECT_EQ(parse_iso_code_639_3(upper(text3)), code3);
    EXPECT_LT(previous3, text3);
    previous3 = text3;
  }
}

// The member names of both enumerations in value order.
TEST(IsoCodeTest, NamesCheckValue) {
  // Each row is "value name1 name3", so changing any name or moving any value changes the check
  // value.
  testing_support::TableDigest digest;
  for (int v = 0; v < kIsoCodeCount; ++v) {
    digest.add_row(std::to_string(v) + " " +
                   std::string(iso_code_639_1_member_name(static_cast<IsoCode639_1>(v))) + " " +
                   std::string(iso_code_639_3_member_name(static_cast<IsoCode639_3>(v))));
  }
  // The row count in the check value is the number of loop iterations, kIsoCodeCount.
  EXPECT_EQ(digest.check_value(), "75 rows, 5170ef050ea75de7");
}

// Both formatters append to out, so the "dir/" prefix and the '/' added between them survive.
TEST(IsoCodeTest, FormatAppends) {
  std::string out = "dir/";
  format_iso_code_639_1(IsoCode639_1::kSq, out);
  out += '/';
  format_iso_code_639_3(IsoCode639_3::kSqi, out);
  EXPECT_EQ(out, "dir/sq/sqi");
  EXPECT_EQ(iso_code_639_1_member_name(IsoCode639_1::kSq), "SQ");
  EXPECT_EQ(iso_code_639_3_member_name(IsoCode639_3::kSqi), "SQI");
}

// The no-code values have no text, so asking for one throws Stop instead of returning a string.
TEST(IsoCodeTest, NoCodeValueStopsTextFunctions) {
  EXPECT_THROW(iso_code_639_1_to_string(kNoIsoCode639_1), Stop);
  EXPECT_THROW(iso_code_639_3_member_name(kNoIsoCode639_3), Stop);
}

}  // namespace
}  // namespace tavelo
