#include "base/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavelo {
namespace {

// One step of a checked walk: the scalar read (kInvalidScalar for an
// ill-formed unit) and the bytes it covered.
struct Step {
  char32_t scalar;
  std::size_t bytes;
  friend bool operator==(const Step&, const Step&) = default;
};

std::vector<Step> walk(std::string_view text) {
  std::vector<Step> steps;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t before = pos;
    const char32_t c = decode_utf8(text, pos);
    steps.push_back({c, pos - before});
  }
  return steps;
}

constexpr char32_t kBad = kInvalidScalar;

// The one rule for ill-formed input: each ill-formed unit is the maximal
// subpart at its position, at least one byte.
TEST(Utf8, IllFormedUnitsAreMaximalSubparts) {
  struct Case {
    std::string_view bytes;
    bool valid;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"", true, {}},
      {"a\x7F", true, {{'a', 1}, {0x7F, 1}}},
      {"\xC3\xA9", true, {{0xE9, 2}}},
      {"\xE2\x82\xAC", true, {{0x20AC, 3}}},
      {"\xF0\x9F\x98\x80", true, {{0x1F600, 4}}},
      {"\xF4\x8F\xBF\xBF", true, {{0x10FFFF, 4}}},
      {"\xED\x9F\xBF", true, {{0xD7FF, 3}}},
      {std::string_view("a\0b", 3), true, {{'a', 1}, {0, 1}, {'b', 1}}},
      {"\x80", false, {{kBad, 1}}},                                  // stray continuation
      {"\xC0\x80", false, {{kBad, 1}, {kBad, 1}}},                   // overlong lead
      {"\xC1\xBF", false, {{kBad, 1}, {kBad, 1}}},
      {"\xE0\x80\x80", false, {{kBad, 1}, {kBad, 1}, {kBad, 1}}},    // overlong
      {"\xED\xA0\x80", false, {{kBad, 1}, {kBad, 1}, {kBad, 1}}},    // surrogate
      {"\xF0\x8F\xBF\xBF", false, {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}}},
      {"\xF4\x90\x80\x80", false, {{kBad, 1}, {kBad, 1}, {kBad, 1}, {kBad, 1}}},  // > U+10FFFF
      {"\xF5\x80", false, {{kBad, 1}, {kBad, 1}}},                   // no such lead
      {"\xFF", false, {{kBad, 1}}},
      {"\xE2\x82" "A", false, {{kBad, 2}, {'A', 1}}},               // cut by a lead byte
      {"\xE2\x82", false, {{kBad, 2}}},                              // cut by the end
      {"\xF0\x9F\x98", false, {{kBad, 3}}},
      {"\xF0\x9F\x98" "\xC3\xA9", false, {{kBad, 3}, {0xE9, 2}}},
      {"\xC3", false, {{kBad, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(is_valid_utf8(bytes), c.valid);
    const std::vector<Step> steps = walk(c.bytes);
    ASSERT_EQ(steps.size(), c.steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
      EXPECT_EQ(steps[i].scalar, c.steps[i].scalar) << "step " << i;
      EXPECT_EQ(steps[i].bytes, c.steps[i].bytes) << "step " << i;
    }
    if (c.valid) {
      // On well-formed text the unchecked decoder reads the same.
      std::size_t pos = 0;
      for (const Step& step : c.steps) {
        const std::size_t before = pos;
        EXPECT_EQ(decode_valid_utf8(c.bytes, pos), step.scalar);
        EXPECT_EQ(pos - before, step.bytes);
        EXPECT_EQ(utf8_char_width(static_cast<unsigned char>(c.bytes[before])), step.bytes);
      }
    }
  }
}

// The unchecked decoder looks at lead bytes only: a byte that starts no
// sequence and a sequence cut off by the end read as one invalid byte, so a
// scan stays in bounds and moves on.
TEST(Utf8, UncheckedDecoderChecksOnlyTheLeadByte) {
  const struct {
    std::string_view bytes;
    char32_t scalar;
    std::size_t length;
  } cases[] = {
      {"\x80", kBad, 1},         {"\xC1\xBF", kBad, 1},         {"\xF5\x80\x80\x80", kBad, 1},
      {"\xE2\x82", kBad, 1},     {"\xF0\x9F\x98", kBad, 1},     {"\xC3", kBad, 1},
      {"\xC3" "A", 0xC1, 2},     // continuation bytes are not checked
  };
  for (const auto& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(decode_valid_utf8(c.bytes, pos), c.scalar) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(pos, c.length);
  }
}

TEST(Utf8, EncodesEveryLengthBoundaryAndDecodesItBack) {
  const struct {
    char32_t scalar;
    std::string_view bytes;
  } cases[] = {
      {0x00, std::string_view("\0", 1)},  {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},                 {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},            {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},           {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    std::string out = "x";
    append_utf8(out, c.scalar);
    EXPECT_EQ(out.substr(1), c.bytes) << std::hex << static_cast<std::uint32_t>(c.scalar);
    std::size_t pos = 1;
    EXPECT_EQ(decode_utf8(out, pos), c.scalar);
    EXPECT_EQ(pos, out.size());
  }
}

TEST(Utf8, ContinuationBytes) {
  EXPECT_TRUE(is_utf8_continuation(0x80));
  EXPECT_TRUE(is_utf8_continuation(0xBF));
  EXPECT_FALSE(is_utf8_continuation(0x7F));
  EXPECT_FALSE(is_utf8_continuation(0xC0));
}

}  // namespace
}  // namespace tavelo
