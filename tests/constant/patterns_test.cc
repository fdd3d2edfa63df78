#include "constant/patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_lines.h"

namespace tavelo {
namespace {

using testing::Json;

// Matches as a compact text: "[0,3) [4,7)".
std::string dump(const TextPattern& pattern, std::string_view text) {
  std::string out;
  for (PatternMatch m : pattern.matches(text)) {
    if (!out.empty()) out += ' ';
    out += '[' + std::to_string(m.start) + ',' + std::to_string(m.end) + ')';
  }
  return out;
}

// The matched texts, joined by '|'.
std::string texts(const TextPattern& pattern, std::string_view text) {
  std::string out;
  bool first = true;
  pattern.for_each_match(text, [&](PatternMatch m) {
    if (!first) out += '|';
    first = false;
    out += m.in(text);
  });
  return out;
}

std::string dump_expected(const Json& list) {
  std::string out;
  for (const Json& m : list.array()) {
    if (!out.empty()) out += ' ';
    out += '[' + std::to_string(m[0].integer()) + ',' + std::to_string(m[1].integer()) + ')';
  }
  return out;
}

const TextPattern* pattern_number(int n) {
  switch (n) {
    case 1: return &word_regex();
    case 2: return &token_regex();
    case 3: return &whitespace_regex();
    case 4: return &number_regex();
    case 5: return &leading_number_regex();
    case 6: return &punctuation_regex();
  }
  return nullptr;
}

TEST(PatternVectorsTest, EveryInputGivesTheRecordedMatches) {
  const std::string path = testing::pattern_vector_file("inputs.jsonl");
  if (path.empty()) GTEST_SKIP() << "pattern vectors not available";
  const std::vector<Json> lines = testing::read_json_lines(path);
  ASSERT_EQ(lines.size(), 284u);
  std::size_t compared = 0;
  for (const Json& line : lines) {
    const std::string& input = line["input"].str();
    for (int n = 1; n <= 6; ++n) {
      const Json& expected = line["matches"][std::to_string(n)];
      EXPECT_EQ(dump(*pattern_number(n), input), dump_expected(expected))
          << "input " << line["id"].integer() << " pattern " << n << ": " << input;
      compared += expected.array().size();
    }
  }
  EXPECT_EQ(compared, 374u + 367u + 106u + 139u + 15u + 104u);
}

TEST(PatternVectorsTest, SourcesAreThePatternTexts) {
  const std::string path = testing::pattern_vector_file("meta.json");
  if (path.empty()) GTEST_SKIP() << "pattern vectors not available";
  const Json meta = testing::read_json_lines(path).at(0);
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(pattern_number(n)->source(), meta["patterns"][std::to_string(n)].str()) << n;
  }
  EXPECT_EQ(word_regex().source().size(), 142u);
  EXPECT_EQ(token_regex().source().size(), 169u);
}

struct Case {
  const char* text;
  const char* expected;  // matched texts joined by '|'
};

TEST(WordRegexTest, SplitsWordsByScriptAndLetterRuns) {
  const Case cases[] = {
      {"中文字", "中|文|字"},                 // a Han character is a word by itself
      {"日本語です", "日|本|語|で|す"},       // so is each kana
      {"abc中", "abc中"},                     // a letter run begun by Latin takes Han
      {"中abc", "中|abc"},
      {"コーヒー", "コ|ーヒー"},              // U+30FC is Common: a letter run starts there
      {"ｶﾀｶﾅ", "ｶ|ﾀ|ｶ|ﾅ"},                    // half-width katakana are Katakana
      {"don't", "don|t"},
      {"well-known", "well|known"},
      {"2024", ""},
      {"हिन्दी", "हिन्दी"},                   // vowel signs and virama stay in the run
      {"नमस्ते।", "नमस्ते"},                  // the danda is Common
      {"१२३", "१२३"},                         // Devanagari digits have script Devanagari
      {"한국어 단어", "한국어|단어"},
      {"ภาษาไทย", "ภาษาไทย"},
      {"தமிழ்తెలుగు", "தமிழ்|తెలుగు"},        // adjacent runs of two scripts
      {"ਪੰਜਾਬੀ ગુજરાતી বাংলা", "ਪੰਜਾਬੀ|ગુજરાતી|বাংলা"},
      {"abcनमस्ते", "abcनमस|्ते"},            // the letter run stops at the virama
      {"नमस्तेabc", "नमस्ते|abc"},
      {"привет, мир", "привет|мир"},
      {"éa\xCC\x81", "éa"},                   // a combining accent is not a letter
      {"ǅemal ﬁn", "ǅemal|ﬁn"},
      {"٣ كتاب", "كتاب"},
      {"", ""},
      {" \t\n", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts(word_regex(), c.text), c.expected) << c.text;
  }
}

TEST(TokenRegexTest, KeepsWhiteSpaceNumbersAndPunctuationWithTheWord) {
  const Case cases[] = {
      {"hello, world!", "hello, |world!"},
      {"don't", "don't"},
      {"well-known", "well-known"},
      {"a - b", "a |- |b"},
      {"2024", ""},
      {"  abc", "  abc"},                     // leading white space joins the next token
      {"abc 12 def", "abc | def"},            // numbers attach only right behind a word
      {"  12 abc", " abc"},                   // white space before a failed start is dropped
      {"x1.2,3 y", "x1.2,3 |y"},
      {"'quoted' text", "'quoted' |text"},
      {"日本語。", "日|本|語。"},
      {"ab日本", "ab日本"},
      {"नमस्ते। दुनिया", "नमस्ते। |दुनिया"},
      {"a\xC2\xA0\xE3\x80\x80" "b", "a\xC2\xA0\xE3\x80\x80|b"},
      {"$5 +", ""},                           // symbols are neither letters nor punctuation
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts(token_regex(), c.text), c.expected) << c.text;
  }
}

TEST(CleaningPatternsTest, FindTheirClasses) {
  struct PatternCase {
    const TextPattern* pattern;
    const char* text;
    const char* expected;
  };
  const PatternCase cases[] = {
      {&whitespace_regex(), "a \t b\n\nc", " \t |\n\n"},
      {&whitespace_regex(), "a\xE2\x80\x8B" "b", ""},              // U+200B is not white space
      {&whitespace_regex(), "\x0B\xC2\x85\xE2\x80\xA8", "\x0B\xC2\x85\xE2\x80\xA8"},
      {&number_regex(), "a1²½Ⅻ٣", "1|²|½|Ⅻ|٣"},
      {&number_regex(), "no digits", ""},
      {&leading_number_regex(), "12 apples", "12 "},
      {&leading_number_regex(), "apples 12 ", ""},
      {&leading_number_regex(), "12apples", ""},                   // white space required
      {&leading_number_regex(), " 12 apples", ""},                 // anchored at the start
      {&leading_number_regex(), "١٢\t\t3 x", "١٢\t\t"},            // any decimal digit; once
      {&leading_number_regex(), "½ cup", ""},                      // not a decimal digit
      {&punctuation_regex(), "a_b-c\"d\u00BFe", "_|-|\"|\u00BF"},
      {&punctuation_regex(), "$+<=>^|~`©™", ""},                   // symbols
  };
  for (const PatternCase& c : cases) {
    EXPECT_EQ(texts(*c.pattern, c.text), c.expected) << c.pattern->source() << " on " << c.text;
  }
}

TEST(TextPatternTest, ReplacesMatchesLiterally) {
  const std::string line = "12  \"Hello\"   world ";
  std::string cleaned = whitespace_regex().replace_all(line, " ");
  EXPECT_EQ(cleaned, "12 \"Hello\" world ");
  cleaned = leading_number_regex().replace_first(cleaned, "");
  EXPECT_EQ(cleaned, "\"Hello\" world ");
  EXPECT_EQ(punctuation_regex().replace_all("Hello, World! 42", ""), "Hello World 42");
  EXPECT_EQ(number_regex().replace_all("a1b22", "$0"), "a$0b$0$0");  // no group expansion
  EXPECT_EQ(number_regex().replace_first("a1b22", "#"), "a#b22");
  EXPECT_EQ(number_regex().replace_all("none", "#"), "none");
  EXPECT_EQ(whitespace_regex().replace_all("", " "), "");
}

TEST(TextPatternTest, CountsFindsAndResumesFromAnOffset) {
  EXPECT_EQ(word_regex().count_matches("one two 三"), 3u);
  EXPECT_EQ(token_regex().count_matches("hello, world!"), 2u);
  EXPECT_TRUE(number_regex().is_match("x9"));
  EXPECT_FALSE(number_regex().is_match("x"));
  PatternMatch m{};
  ASSERT_TRUE(word_regex().find("abc def", 1, &m));  // a search may start inside a word
  EXPECT_EQ(m, (PatternMatch{1, 3}));
  ASSERT_TRUE(word_regex().find("abc def", 3, &m));
  EXPECT_EQ(m, (PatternMatch{4, 7}));
  EXPECT_FALSE(word_regex().find("abc def", 7, &m));
  EXPECT_FALSE(leading_number_regex().find("1 2 x", 2, &m));  // `^` is the text's start
}

TEST(TextPatternTest, TruncatedUtf8NeverReadsPastTheText) {
  // Sequences cut off by the end of the view; the bytes behind it are
  // letters that must not be seen.
  const std::string backing = "ab\xE4\xB8\xAD" "cd";
  for (std::size_t cut = 0; cut <= backing.size(); ++cut) {
    const std::string_view text(backing.data(), cut);
    for (int n = 1; n <= 6; ++n) {
      pattern_number(n)->for_each_match(text, [&](PatternMatch m) {
        EXPECT_LE(m.start, m.end);
        EXPECT_LE(m.end, text.size());
      });
    }
  }
  EXPECT_EQ(dump(word_regex(), std::string_view(backing.data(), 4)), "[0,2)");
  EXPECT_EQ(dump(word_regex(), "\xFF\x80" "a\xC3"), "[2,3)");
}

}  // namespace
}  // namespace tavelo
