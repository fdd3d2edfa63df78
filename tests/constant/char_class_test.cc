#include "constant/char_class.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "json_lines.h"

namespace tavelo {
namespace {

TEST(CharClassVectorsTest, WholeFormAgreesWithEveryWindow) {
  const std::string path = testing::pattern_vector_file("classes.jsonl");
  if (path.empty()) GTEST_SKIP() << "pattern vectors not available";
  const std::vector<testing::Json> classes = testing::read_json_lines(path);
  ASSERT_EQ(classes.size(), 6u);
  for (const testing::Json& entry : classes) {
    const std::string& char_class = entry["class"].str();
    std::string error;
    const auto pattern = CharClassPattern::whole(char_class, &error);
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
  EXPECT_EQ(latin->source(), "[a-z]{5,}");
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
    EXPECT_NE(error.find(std::string("^[") + bad + "]+$"), std::string::npos) << error;
    EXPECT_EQ(CharClassPattern::run_of_at_least(bad, 5), nullptr) << bad;
  }
}

TEST(CharClassPatternTest, OnePatternServesManyThreads) {
  const auto pattern = CharClassPattern::whole("\\p{L}&&\\p{Latin}");
  ASSERT_NE(pattern, nullptr);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) {
        if (!pattern->is_match("straße") || pattern->is_match("日本")) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tavelo
