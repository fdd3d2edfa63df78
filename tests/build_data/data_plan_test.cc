#include "data_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "constant/char_class.h"
#include "constant/patterns.h"
#include "constant/unicode_text.h"
#include "language/iso_code.h"
#include "language/language.h"

namespace tavelo::data_plan {
namespace {

// The windows of length 1 to 5 of each word detection extracts from `text`.
std::vector<std::string> detection_windows(std::string_view text) {
  const std::string lowered = to_lowercase(text);
  std::vector<std::string> windows;
  for (const PatternMatch match : word_regex().matches(lowered)) {
    const std::string_view word = match.in(lowered);
    std::vector<std::size_t> bounds;
    for (std::size_t at = 0; at < word.size(); ++at) {
      if ((static_cast<unsigned char>(word[at]) & 0xC0) != 0x80) bounds.push_back(at);
    }
    bounds.push_back(word.size());
    const std::size_t chars = bounds.size() - 1;
    for (std::size_t n = 1; n <= 5; ++n) {
      for (std::size_t i = 0; i + n <= chars; ++i) {
        windows.emplace_back(word.substr(bounds[i], bounds[i + n] - bounds[i]));
      }
    }
  }
  return windows;
}

struct ScriptCase {
  Language language;
  std::string_view text;  // words of the language's script, marks included
};

// Every window of every word that detection can take out of text in the
// language's script passes the training class, so the model can hold it.
TEST(LanguageCharClassTest, AdmitsEveryWindowOfDetectionWords) {
  const ScriptCase cases[] = {
      {Language::kHindi, "किताबें पढ़ना अच्छा है"},
      {Language::kMarathi, "महाराष्ट्रातील लोक"},
      {Language::kBengali, "আমি বাংলায় গান গাই"},
      {Language::kGujarati, "ગુજરાતી ભાષા"},
      {Language::kPunjabi, "ਪੰਜਾਬੀ ਬੋਲੀ"},
      {Language::kTamil, "தமிழ் மொழி"},
      {Language::kTelugu, "తెలుగు భాష"},
      {Language::kThai, "ภาษาไทยเป็นภาษาที่สวยงาม"},
      {Language::kKorean, "한국어를 배웁니다"},
      {Language::kJapanese, "コーヒーを飲みます、日本語"},
      {Language::kChinese, "我们学习中文"},
      {Language::kRussian, "Ёлка и Щука"},
      {Language::kGreek, "Η ΓΛΏΣΣΑ μας"},
      {Language::kArabic, "اللغة العربية"},
      {Language::kPersian, "زبان فارسی"},
      {Language::kHebrew, "עברית שפה"},
      {Language::kArmenian, "Հայերեն լեզու"},
      {Language::kGeorgian, "ქართული ენა"},
      {Language::kYoruba, "Ẹ kú àárọ̀ ọmọ"},
      {Language::kVietnamese, "Tiếng Việt rất đẹp"},
      {Language::kTurkish, "İSTANBUL ılık"},
      {Language::kGerman, "Straße ÄÖÜ"},
  };
  for (const ScriptCase& c : cases) {
    const std::string char_class = language_char_class(c.language);
    const auto pattern = CharClassPattern::whole(char_class);
    ASSERT_NE(pattern, nullptr) << char_class;
    const std::vector<std::string> windows = detection_windows(c.text);
    ASSERT_FALSE(windows.empty()) << c.text;
    for (const std::string& window : windows) {
      EXPECT_TRUE(pattern->is_match(window))
          << language_name(c.language) << " class " << char_class << " refuses '" << window
          << "' of '" << c.text << "'";
    }
  }
}

// Letters of other scripts stay out, so a model holds nothing of the foreign
// words in its corpus.
TEST(LanguageCharClassTest, RefusesOtherScriptsAndNonLetters) {
  const struct {
    Language language;
    std::string_view refused;
  } cases[] = {
      {Language::kGerman, "ж"},    {Language::kGerman, "1"},     {Language::kGerman, "'"},
      {Language::kRussian, "a"},   {Language::kHindi, "a"},      {Language::kHindi, "।"},
      {Language::kChinese, "の"},  {Language::kJapanese, "한"},  {Language::kKorean, "中"},
      {Language::kArabic, "ش ش"},  {Language::kThai, "a"},       {Language::kGreek, "-"},
  };
  for (const auto& c : cases) {
    const auto pattern = CharClassPattern::whole(language_char_class(c.language));
    ASSERT_NE(pattern, nullptr);
    EXPECT_FALSE(pattern->is_match(c.refused))
        << language_name(c.language) << " admits '" << c.refused << "'";
  }
}

TEST(LanguageCharClassTest, EveryLanguageHasAClassThatCompiles) {
  for (int i = 0; i < kLanguageCount; ++i) {
    const std::string char_class = language_char_class(language_at(i));
    EXPECT_NE(CharClassPattern::whole(char_class), nullptr)
        << language_name(language_at(i)) << ": " << char_class;
  }
}

TEST(TrainingLineTest, HoldsTheLowerCasedWordsOfDetection) {
  const struct {
    std::string_view line;
    std::string_view expected;
  } cases[] = {
      {"Ich HABE 3 Äpfel, nicht 4!", "ich habe äpfel nicht"},
      {"  don't  well-known ", "don t well known"},
      // Han and kana characters are words of one character each.
      {"日本語です", "日 本 語 で す"},
      {"コーヒー", "コ ーヒー"},
      {"किताबें।", "किताबें"},
      {"123 !! --", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(training_line(c.line), c.expected) << c.line;
  }
}

TEST(TestSentenceTest, NeedsThreeWordsOfDetection) {
  const struct {
    std::string_view line;
    bool sentence;
  } cases[] = {
      {"Wo Rauch ist, da ist auch Feuer.", true},
      {"Далай Лама", false},
      {"Robo ya 1", false},  // a number is no word
      {"don't stop", true},  // the apostrophe splits "don" and "t"
      {"我们学", true},      // Han characters are words of their own
      {"日本", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_test_sentence(c.line), c.sentence) << c.line;
}

TEST(LanguageSeedTest, DiffersBetweenLanguagesAndRepeats) {
  EXPECT_EQ(language_seed("de"), language_seed("de"));
  std::vector<std::uint64_t> seeds;
  for (int i = 0; i < kLanguageCount; ++i) {
    seeds.push_back(language_seed(iso_code_639_1_to_string(iso_code_639_1_of_language(language_at(i)))));
  }
  std::sort(seeds.begin(), seeds.end());
  EXPECT_EQ(std::adjacent_find(seeds.begin(), seeds.end()), seeds.end());
}

// Which of `sizes` the selector keeps.
std::vector<bool> kept(std::uint64_t total, std::uint64_t budget,
                       const std::vector<std::uint64_t>& sizes) {
  EvenLineSelector selector(total, budget);
  std::vector<bool> result;
  for (std::uint64_t size : sizes) result.push_back(selector.keep(size));
  return result;
}

TEST(EvenLineSelectorTest, KeepsEverythingWithinTheBudget) {
  const std::vector<std::uint64_t> sizes = {10, 20, 30};
  EXPECT_EQ(kept(60, 60, sizes), std::vector<bool>(3, true));
  EXPECT_EQ(kept(60, 1000, sizes), std::vector<bool>(3, true));
}

TEST(EvenLineSelectorTest, SpreadsTheBudgetOverTheWholeText) {
  // 100 lines of 10 bytes, a budget of a quarter: every fourth line, from
  // the start to the end, not the first quarter of the text.
  const std::vector<std::uint64_t> sizes(100, 10);
  const std::vector<bool> result = kept(1000, 250, sizes);
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (result[i]) bytes += sizes[i];
    EXPECT_EQ(result[i], i % 4 == 0) << i;
  }
  EXPECT_EQ(bytes, 250u);
}

TEST(EvenLineSelectorTest, StaysNearTheBudgetWithUnevenLines) {
  std::vector<std::uint64_t> sizes;
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < 1000; ++i) {
    sizes.push_back(1 + (i * 7919) % 200);
    total += sizes.back();
  }
  const std::uint64_t budget = total / 3;
  const std::vector<bool> result = kept(total, budget, sizes);
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < result.size(); ++i) bytes += result[i] ? sizes[i] : 0;
  // Never more than one line beyond the share, never a line short of it.
  EXPECT_GE(bytes + 200, budget);
  EXPECT_LE(bytes, budget + 200);
}

}  // namespace
}  // namespace tavelo::data_plan
