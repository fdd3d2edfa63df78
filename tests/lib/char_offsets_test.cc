/*
 * Checks byte_to_char_offsets, which rewrites detected sections from UTF-8 byte ranges into
 * character ranges and keeps each section's word count and language. It also checks that the
 * function throws Stop with an exact message when a byte range cannot slice the text. The ranges
 * helper renders a whole result as half-open "[start,end)" pairs, so each conversion is compared
 * as one string.
 */
#include "lib/char_offsets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/stop.h"

namespace tavelo {
namespace {

// ö and ß take two bytes each, which is why the byte and character counts differ by two.
constexpr std::string_view kMixed = "Größe und size";  // 16 bytes, 14 characters

std::string ranges(const std::vector<DetectionResult>& sections) {
  std::string out;
  for (const DetectionResult& s : sections) {
    out.append("[").append(std::to_string(s.start_index)).append(",");
    out.append(std::to_string(s.end_index)).append(")");
  }
  return out;
}

TEST(ByteToCharOffsets, CountsCharactersCumulatively) {
  const struct {
    const char* name;
    std::string_view text;
    std::vector<DetectionResult> sections;
    const char* expected;
  } cases[] = {
      {"tiling sections", kMixed,
       {{0, 12, 2, Language::kGerman}, {12, 16, 1, Language::kEnglish}}, "[0,10)[10,14)"},
      {"one section", kMixed, {{0, 16, 3, Language::kGerman}}, "[0,14)"},
      {"first section starts at 0 whatever its byte start", kMixed,
       {{2, 12, 2, Language::kGerman}, {12, 16, 1, Language::kEnglish}}, "[0,8)[8,12)"},
      {"ASCII keeps byte offsets", "one two", {{0, 4, 1, Language::kEnglish}, {4, 7, 1, Language::kEnglish}},
       "[0,4)[4,7)"},
      {"empty range", kMixed, {{16, 16, 0, Language::kGerman}}, "[0,0)"},
      {"no sections", kMixed, {}, ""},
  };
  // Starts run cumulatively. The third case's first section begins at byte 2 yet converts to
  // [0,8), because bytes 2..12 hold 8 characters. The second section then begins where the first
  // ended, at 8, not at the character position of its own byte start.
  for (const auto& c : cases) {
    const std::vector<DetectionResult> converted = byte_to_char_offsets(c.sections, c.text);
    EXPECT_EQ(ranges(converted), c.expected) << c.name;
    // ASSERT ends the test on a size mismatch, so the loop below never indexes past converted.
    ASSERT_EQ(converted.size(), c.sections.size());
    for (std::size_t i = 0; i < converted.size(); ++i) {
      EXPECT_EQ(converted[i].word_count, c.sections[i].word_count);
      EXPECT_EQ(converted[i].language, c.sections[i].language);
    }
  }
}

TEST(ByteToCharOffsets, StopsOnAnInvalidSlice) {
  const struct {
    DetectionResult section;
    const char* message;
  } cases[] = {
      {{0, 3, 1, Language::kGerman},
       "byte index 3 is not a char boundary; it is inside 'ö' (bytes 2..4) of `Größe und size`"},
      {{0, 17, 1, Language::kGerman}, "byte index 17 is out of bounds of `Größe und size`"},
      {{5, 2, 1, Language::kGerman}, "begin <= end (5 <= 2) when slicing `Größe und size`"},
  };
  for (const auto& c : cases) {
    // A valid section comes first, so the faulty one is second and must still raise its own
    // message.
    const std::vector<DetectionResult> sections = {{0, 2, 1, Language::kGerman}, c.section};
    try {
      // Only Stop is caught. A call that returns normally falls through to ADD_FAILURE.
      byte_to_char_offsets(sections, kMixed);
      ADD_FAILURE() << "no stop for " << c.message;
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace tavelo
