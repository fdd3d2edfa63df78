#include "constant/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

#include "json_lines.h"

namespace tavelo {
namespace {

TEST(UnicodeTextVectorsTest, LowercaseAndTrimAgreeWithEveryInput) {
  const std::string path = testing::pattern_vector_file("inputs.jsonl");
  if (path.empty()) GTEST_SKIP() << "pattern vectors not available";
  for (const testing::Json& line : testing::read_json_lines(path)) {
    const std::string& input = line["input"].str();
    EXPECT_EQ(to_lowercase(input), line["lower"].str()) << "input " << line["id"].integer();
    EXPECT_EQ(trim_whitespace(input), line["trim"].str()) << "input " << line["id"].integer();
  }
}

TEST(ToLowercaseTest, UsesTheFullUntailoredMapping) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"Hello WORLD 123", "hello world 123"},            // the ASCII path
      {"\xC4\xB0", "i\xCC\x87"},                         // U+0130 grows to i + U+0307
      {"I\xC4\xB1", "i\xC4\xB1"},                        // dotless i stays, no Turkish rule
      {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},                      // final sigma before space and '.'
      {"Σ", "σ"},                                        // no cased letter before it
      {"ΣΑ", "σα"},                                      // followed by a cased letter
      {"\xE1\xBA\x9E\xE2\x84\xAA\xE2\x84\xAB", "ß" "k" "å"},  // U+1E9E, Kelvin, Angstrom
      {"ǄǅǇ", "ǆǆǉ"},
      // Capitals added in Unicode 16.0: U+1C89, U+A7CB, U+A7DC, Garay
      // U+10D50 and U+10D65.
      {"\xE1\xB2\x89\xEA\x9F\x8B\xEA\x9F\x9C", "\xE1\xB2\x8A\xC9\xA4\xC6\x9B"},
      {"\xF0\x90\xB5\x90\xF0\x90\xB5\xA5", "\xF0\x90\xB5\xB0\xF0\x90\xB6\x85"},
      // Case-ignorable characters between do not count; a cased letter
      // after them does.
      {"ΑΣ'", "ας'"},
      {"ΑΣ'Α", "ασ'α"},
      {"Α'Σ", "α'ς"},
      {"'Σ", "'σ"},
      {"ÀÉÎÕÜ ПРИВЕТ", "àéîõü привет"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lowercase(c.text), c.expected) << c.text;
  }
}

TEST(ToLowercaseTest, KeepsEmbeddedNulAndInvalidBytes) {
  EXPECT_EQ(to_lowercase(std::string("A\0B", 3)), std::string("a\0b", 3));
  EXPECT_EQ(to_lowercase(std::string("\xC3\x84\0\xC3\x96", 5)),
            std::string("\xC3\xA4\0\xC3\xB6", 5));
  EXPECT_EQ(to_lowercase("\xC3\x84\xFF\xE4\xB8"), "\xC3\xA4\xFF\xE4\xB8");
}

TEST(TrimWhitespaceTest, RemovesUnicodeWhiteSpaceAtBothEnds) {
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {"  a b  ", "a b"},
      {"\xE3\x80\x80\xC2\xA0x\xE2\x80\xA9\xC2\x85", "x"},  // U+3000 U+00A0 .. U+2029 U+0085
      {"\xE2\x80\x8Bx\xEF\xBB\xBF", "\xE2\x80\x8Bx\xEF\xBB\xBF"},  // U+200B, U+FEFF are not
      {"\x1C" "x\x1F", "\x1C" "x\x1F"},                  // nor the separators U+001C..U+001F
      {"\xE1\x9A\x80" "a\xE1\x9A\x80", "a"},             // U+1680 is
      {"x\xCC\x81", "x\xCC\x81"},                        // a trailing combining mark stays
      {" \t\n ", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_whitespace(c.text), c.expected) << c.text;
  }
}

TEST(TrimWhitespaceTest, ReturnsAViewIntoTheText) {
  const std::string text = "  abc ";
  const std::string_view trimmed = trim_whitespace(text);
  EXPECT_EQ(trimmed.data(), text.data() + 2);
  EXPECT_EQ(trimmed.size(), 3u);
}

TEST(TrimWhitespaceTest, StopsAtBrokenSequencesAtTheEnd) {
  // A lone continuation byte or a cut-off sequence at the end is not white
  // space and must not be stepped over.
  EXPECT_EQ(trim_whitespace("a\x80"), "a\x80");
  EXPECT_EQ(trim_whitespace("a \xE3\x80"), "a \xE3\x80");
  EXPECT_EQ(trim_whitespace("\x80\x80\x80\x80\x80 "), "\x80\x80\x80\x80\x80");
}

}  // namespace
}  // namespace tavelo
