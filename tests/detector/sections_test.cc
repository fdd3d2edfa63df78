#include <string>
#include <vector>

#include "constant/patterns.h"
#include "detector/detector.h"
#include "detector/internal/pipeline.h"
#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

constexpr Language kA = Language::kEnglish;
constexpr Language kB = Language::kGerman;
constexpr Language kNone = kNoLanguage;

std::vector<DetectionResult> cut(std::size_t text_size, const std::vector<PatternMatch>& tokens,
                                 const std::vector<Language>& decisions) {
  return internal::sections_of_tokens(text_size, tokens, [&](const PatternMatch& token) {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i] == token) return decisions[i];
    }
    return kNone;
  });
}

TEST(Sections, WorkedCaseWithAGapAfterTheLastToken) {
  // Four tokens decided A, none, B, B in a 25-byte text.
  EXPECT_EQ(cut(25, {{0, 6}, {6, 12}, {12, 18}, {18, 24}}, {kA, kNone, kB, kB}),
            (std::vector<DetectionResult>{{0, 12, 2, kA}, {12, 25, 2, kB}}));
}

TEST(Sections, WorkedCaseOfOneWordBetweenTwoSectionsOfAnother) {
  // A, B, A: the one-token sections merge from the highest down into one.
  EXPECT_EQ(cut(15, {{0, 5}, {5, 10}, {10, 15}}, {kA, kB, kA}),
            (std::vector<DetectionResult>{{0, 15, 3, kA}}));
}

TEST(Sections, TokensWithoutLanguageJoinTheirNeighbours) {
  const std::vector<PatternMatch> tokens = {{0, 3}, {3, 6}, {6, 9}, {9, 12}, {12, 15}, {15, 18}};
  struct Case {
    std::vector<Language> decisions;
    std::vector<DetectionResult> expected;
  };
  const Case cases[] = {
      // Leading undecided tokens belong to the first section, which starts at 0.
      {{kNone, kNone, kA, kA, kB, kB}, {{0, 12, 4, kA}, {12, 18, 2, kB}}},
      // Trailing ones join the section they follow.
      {{kA, kA, kB, kB, kNone, kNone}, {{0, 6, 2, kA}, {6, 18, 4, kB}}},
      // Nothing decided: no sections.
      {{kNone, kNone, kNone, kNone, kNone, kNone}, {}},
      // Every token one language: one section counting every token.
      {{kA, kNone, kA, kA, kNone, kA}, {{0, 18, 6, kA}}},
      // A first one-token section merges into the second, which then starts at 0.
      {{kA, kB, kB, kB, kB, kB}, {{0, 18, 6, kB}}},
  };
  for (const Case& c : cases) EXPECT_EQ(cut(18, tokens, c.decisions), c.expected);
}

TEST(MergeSections, ProcessesFromTheHighestIndexAndStopsAtOne) {
  struct Case {
    std::vector<DetectionResult> sections;
    std::vector<std::size_t> indices;
    std::vector<DetectionResult> expected;
  };
  const Case cases[] = {
      {{{0, 5, 1, kA}, {5, 10, 1, kB}}, {0, 1}, {{0, 10, 2, kA}}},
      {{{0, 5, 1, kA}, {5, 10, 3, kB}, {10, 12, 2, kA}}, {0}, {{0, 10, 4, kB}, {10, 12, 2, kA}}},
      {{{0, 5, 2, kA}, {5, 10, 1, kB}, {10, 12, 1, kB}, {12, 20, 4, kA}},
       {2, 1},
       {{0, 12, 4, kA}, {12, 20, 4, kA}}},
      {{{0, 5, 2, kA}}, {0}, {{0, 5, 2, kA}}},
      {{{0, 5, 2, kA}, {5, 9, 2, kB}}, {}, {{0, 5, 2, kA}, {5, 9, 2, kB}}},
  };
  for (const Case& c : cases) {
    std::vector<DetectionResult> sections = c.sections;
    std::vector<std::size_t> indices = c.indices;
    merge_sections(sections, indices);
    EXPECT_EQ(sections, c.expected);
  }
}

class MultipleLanguagesTest : public ::testing::Test {
 protected:
  MultipleLanguagesTest() { models_.add_trained_models(); }
  testing::FixtureModels models_;
  ModelCaches caches_{models_.openers()};
  LanguageDetector detector_ = testing::fixture_detector(
      caches_, {kA, kB, Language::kFrench, Language::kSpanish, Language::kItalian});
};

TEST_F(MultipleLanguagesTest, TextsWithoutWordsGiveNoSections) {
  for (const char* text : {"", "   ", "1234 5678", "!?", "\xF0\x9F\x98\x80"}) {
    EXPECT_TRUE(detect_multiple_languages_of(detector_, text).empty()) << text;
  }
}

TEST_F(MultipleLanguagesTest, OneCandidateGivesOneSectionCountingWords) {
  const std::string text = "  The children played in the garden all afternoon.  ";
  EXPECT_EQ(detect_multiple_languages_of(detector_, text),
            (std::vector<DetectionResult>{{0, text.size(), 8, kA}}));
}

TEST_F(MultipleLanguagesTest, SectionsTileTheText) {
  const std::string text =
      "The weather was warm and the children played in the garden. "
      "Das Wetter war schön und die Kinder spielten den ganzen Nachmittag im Garten.";
  const auto sections = detect_multiple_languages_of(detector_, text);
  ASSERT_FALSE(sections.empty());
  EXPECT_EQ(sections.front().start_index, 0u);
  EXPECT_EQ(sections.back().end_index, text.size());
  for (std::size_t i = 1; i < sections.size(); ++i) {
    EXPECT_EQ(sections[i - 1].end_index, sections[i].start_index);
    EXPECT_NE(sections[i - 1].language, sections[i].language);
  }
  EXPECT_EQ(sections.front().language, kA);
  EXPECT_EQ(sections.back().language, kB);
}

}  // namespace
}  // namespace tavelo
