/*
 * Tests CharClassPattern, which compiles a character class string into one of two forms. The whole
 * form matches a text made only of class characters; the run form finds a run of at least n of
 * them anywhere. The vector-file tests read JSON lines through json_lines.h and compare, for each
 * class, the compile outcome, the pattern source, matches and per-code-point membership with the
 * files; they skip when the vector folder is absent. Hand-written cases cover the class syntax and
 * its error texts, anchoring at the ends, runs inside text, error reports that quote the full
 * pattern, and one pattern used from several threads.
 */
#include "constant/char_class.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "json_lines.h"

namespace tavelo {
namespace {

TEST(CharClassVectorsTest, WholeFormAgreesWithEveryWindow) {
  const std::string path = testing::pattern_vector_file("classes.jsonl");
  // An empty path means the vector files were not found, so the test is skipped rather than
  // failed.
  if (path.empty()) GTEST_SKIP() << "pattern vectors not available";
  const std::vector<testing::Json> classes = testing::read_json_lines(path);
  // Pins the entry count, so a truncated or grown file fails here instead of silently testing
  // less.
  ASSERT_EQ(classes.size(), 6u);
  for (const testing::Json& entry : classes) {
    const std::string& char_class = entry["class"].str();
    std::string error;
    const auto pattern = CharClassPattern::whole(char_class, &error);
    // A refused class must still fill the error text, which is checked just below.
    ASSERT_EQ(pattern != nullptr, entry["compiles"].boolean()) << char_class << ": " << error;
    if (!pattern) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(pattern->source(), entry["pattern"].str());
    for (const testing::Json& window : entry["windows"].array()) {
      EXPECT_EQ(pattern->is_match(window[0].str()), window[1].boolean())
          << char_class << " on \"" << window[0].str() << '"';
    }
  }
}

// The class as a membership test over every scalar value, from the
// vectors' inclusive ranges (which may span the surrogates numerically).
std::vector<bool> members_of(const testing::Json& ranges) {
  // One flag per scalar slot, from U+0000 to U+10FFFF: 0x110000 entries.
  std::vector<bool> members(0x110000, false);
  for (const testing::Json& range : ranges.array()) {
    for (std::int64_t c = range[0].integer(); c <= range[1].integer(); ++c) {
      // The surrogates are never members. For example, a single range 0 to 0x10FFFF marks 0x110000
      // - 0x800 = 1112064 entries.
      if (c < 0xD800 || c > 0xDFFF) members[static_cast<std::size_t>(c)] = true;
    }
  }
  return members;
}

// Every class string of the syntax vectors: the same compile outcome for
// both pattern forms, the same debug text for a run form that does not
// compile, and, for every code point, the same membership.
TEST(CharClassVectorsTest, SyntaxAgreesOnEveryClassAndCodePoint) {
  const std::string path = testing::pattern_vector_file("classes-syntax.jsonl");
  if (path.empty()) GTEST_SKIP() << "pattern vectors not available";
  const std::vector<testing::Json> lines = testing::read_json_lines(path);
  // Pins the syntax vector count, like the count check in the test above.
  ASSERT_EQ(lines.size(), 162u);
  for (const testing::Json& line : lines) {
    const std::string& char_class = line["class"].str();
    std::string error;
    std::string five_error;
    const auto whole = CharClassPattern::whole(char_class, &error);
    // The run form with n = 5 is compiled alongside the whole form so that both can be compared
    // against the same line.
    const auto five = CharClassPattern::run_of_at_least(char_class, 5, &five_error);
    // For lines shaped not-a-class, both forms must refuse, and nothing else about them is
    // compared.
    if (line["shape"].str() == "not-a-class") {
      // Text that closes the class early is refused.
      EXPECT_EQ(whole, nullptr) << char_class;
      EXPECT_EQ(five, nullptr) << char_class;
      continue;
    }
    ASSERT_EQ(whole != nullptr, line["compiles"].boolean()) << char_class << "\n" << error;
    ASSERT_EQ(five != nullptr, line["five_compiles"].boolean()) << char_class << "\n"
                                                                 << five_error;
    if (!five) {
      // Text that closes the class early fails as something else ("a]|(":
      // an unclosed group); we refuse it as a class closed early.
      if (five_error.find("closed before its end") == std::string::npos) {
        EXPECT_EQ(five_error, line["five_error_debug"].str()) << char_class;
      }
      continue;
    }
    EXPECT_EQ(whole->source(), line["pattern"].str());
    EXPECT_EQ(five->source(), line["five_pattern"].str());
    const std::vector<bool> expected = members_of(line["ranges"]);
    std::size_t wrong = 0;
    // Walks all 0x110000 scalar slots for both forms, reporting at most three mismatches so that a
    // broken class does not flood the output; wrong still counts every mismatch.
    for (char32_t c = 0; c < 0x110000; ++c) {
      if (whole->contains(c) != expected[c] || five->contains(c) != expected[c]) {
        if (++wrong <= 3) ADD_FAILURE() << char_class << ": U+" << std::hex << std::uppercase
                                        << static_cast<std::uint32_t>(c);
      }
    }
    EXPECT_EQ(wrong, 0u) << char_class;
  }
}

// The class as text: its ranges in hex, or the error line of a class that
// does not compile.
std::string dump(std::string_view char_class) {
  // On a compile failure this returns the text from "error: " up to the next line feed, or to the
  // end if there is none.
  std::string error;
  const auto pattern = CharClassPattern::whole(char_class, &error);
  if (!pattern) {
    const std::size_t at = error.find("error: ");
    return error.substr(at, error.find('\n', at) - at);
  }
  std::string out;
  char buffer[32];
  // Ranges are inclusive pairs, and a single-point range prints alone. For example, {41,5A} and
  // {61,61} print as " 41-5A 61", and the leading space is dropped below.
  for (const auto& [first, last] : pattern->ranges()) {
    if (first == last) {
      std::snprintf(buffer, sizeof buffer, " %X", static_cast<unsigned>(first));
    } else {
      std::snprintf(buffer, sizeof buffer, " %X-%X", static_cast<unsigned>(first),
                    static_cast<unsigned>(last));
    }
    out += buffer;
  }
  // An empty class, as for "a&&b", yields "" rather than a lone space.
  return out.empty() ? out : out.substr(1);
}

// The readings that differ from other class syntaxes, without the vectors.
TEST(CharClassPatternTest, ReadsTheClassSyntax) {
  // In "a-g~~b-h", the two ranges share b-g, so the symmetric difference leaves only a and h,
  // printed as "61 68". In "a-z&&b-y&&c-x", each intersection narrows the range to c-x.
  const struct {
    std::string char_class;
    std::string expected;
  } cases[] = {
      {"[:alpha:]", "41-5A 61-7A"},                 // ASCII only
      {"[:^digit:]", "0-2F 3A-D7FF E000-10FFFF"},   // no surrogates
      {"[:Alpha:]", "3A 41 61 68 6C 70"},           // a nested class of its characters
      {"ab&&bc", "62"},                             // operators bind looser
      {"a-z&&b-y&&c-x", "63-78"},
      {"a-g~~b-h", "61 68"},
      {"a--", "61"},
      {"-a-", "2D 61"},
      {"\\x{E9}\\u00E8\\U000000EA", "E8-EA"},
      {"\\p{ L a t i n }&&\\p{ASCII}", "41-5A 61-7A"},  // loose names
      {"\\p{IsLatiné}&&\\pL&&\\x00-\\x7F", "41-5A 61-7A"},
      {"\\pLu&&\\p{ASCII}", "41-5A 61-7A"},        // \pL plus 'u'
      {"\\P{sc!=Greek}&&\\p{Greek}&&\\x{370}-\\x{373}", "370-373"},
      {"\\p{age=1.1}&&\\x00-\\xFF", "0-FF"},
      {"\\p{Garay}&&\\p{Lu}&&\\x{10D50}-\\x{10D51}", "10D50-10D51"},
      {"a&&b", ""},
      {"\\p{Latin}-z", "error: invalid range boundary, must be a literal"},
      {"z-a", "error: invalid character class range, the start must be <= the end"},
      {"\\e", "error: unrecognized escape sequence"},
      {"\\b", "error: invalid escape sequence found in character class"},
      {"\\p{Cs}", "error: Unicode property value not found"},
      {"\\p{Sidetic}", "error: Unicode property not found"},
      {"a]|[b", "error: the character class is closed before its end by an unescaped ']'"},
      {std::string(300, '[') + "a" + std::string(300, ']'),
       "error: exceed the maximum number of nested parentheses/brackets (250)"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(c.char_class), c.expected) << c.char_class;
}

// The whole form must span the text from its very start to its very end. The empty text fails
// because at least one class character is needed.
TEST(CharClassPatternTest, WholeFormAnchorsAtTheVeryEnds) {
  const auto pattern = CharClassPattern::whole("a-z");
  ASSERT_NE(pattern, nullptr);
  const struct {
    const char* text;
    bool expected;
  } cases[] = {
      {"abc", true},  {"abc\n", false},  // a final line feed is not the end
      {"\nabc", false}, {"ab\ncd", false}, {"", false}, {"abC", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pattern->is_match(c.text), c.expected) << c.text;
  }
}

TEST(CharClassPatternTest, RunFormFindsARunAnywhere) {
  const auto latin = CharClassPattern::run_of_at_least("a-z", 5);
  const auto letters = CharClassPattern::run_of_at_least("\\p{L}", 5);
  ASSERT_NE(latin, nullptr);
  ASSERT_NE(letters, nullptr);
  // The run form's source has no anchors, so a run of five anywhere in the text is enough.
  EXPECT_EQ(latin->source(), "[a-z]{5,}");
  // "straße" fails a-z because ß splits it into runs of 4 and 1. "abcd1efgh" has only runs of 4 on
  // each side of the digit. "xx-abcde-" holds the run abcde.
  const struct {
    const char* text;
    bool latin;
    bool letters;
  } cases[] = {
      {"hello", true, true},  {"hi", false, false},        {"straße", false, true},
      {"xx-abcde-", true, true}, {"abcd1efgh", false, false}, {"日本語です", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(latin->is_match(c.text), c.latin) << c.text;
    EXPECT_EQ(letters->is_match(c.text), c.letters) << c.text;
  }
}

TEST(CharClassPatternTest, ReportsClassesThatDoNotCompile) {
  for (const char* bad : {"\\p{Nope}", "z-a", "[a", "\\"}) {
    std::string error;
    EXPECT_EQ(CharClassPattern::whole(bad, &error), nullptr) << bad;
    // The error must quote the whole-form pattern. For "z-a", the text must contain "^[z-a]+$".
    EXPECT_NE(error.find(std::string("^[") + bad + "]+$"), std::string::npos) << error;
    EXPECT_EQ(CharClassPattern::run_of_at_least(bad, 5), nullptr) << bad;
  }
}

TEST(CharClassPatternTest, OnePatternServesManyThreads) {
  const auto pattern = CharClassPattern::whole("\\p{L}&&\\p{Latin}");
  ASSERT_NE(pattern, nullptr);
  // Atomic so that increments from the eight threads do not race with each other.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  // Eight threads, each making 500 pairs of calls on the one shared pattern; any wrong answer from
  // any thread is counted.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        if (!pattern->is_match("straße") || pattern->is_match("日本")) ++wrong;
      }
    });
  }
  // All threads are joined before the counter is read, so every increment has happened by then.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tavelo
