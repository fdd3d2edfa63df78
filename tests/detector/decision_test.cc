/*
 * Checks the last step of detection, the choice of one language from the confidence values. The
 * first test calls decide_language directly on hand-made value lists with a minimum distance. The
 * second runs whole detections over the five trained fixture models. The third shows a high
 * minimum distance refusing a short text, while a rule-decided text still passes.
 */
#include <limits>

#include "detector/detector.h"
#include "detector/internal/pipeline.h"
#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

constexpr Language kA = Language::kEnglish;
constexpr Language kB = Language::kGerman;

TEST(Decision, ComparesTheTopTwoValues) {
  // Doubles in [0.5, 1) are eps/2 apart, so 0.5 + eps/2 is the next value above 0.5. The cases
  // expect that one-step gap to count as a tie, while a 2 eps gap decides.
  const double eps = std::numeric_limits<double>::epsilon();
  struct Case {
    std::vector<ConfidencePair> values;
    double distance;
    Language expected;
  };
  // With distance 0.25, a gap of 0.6 - 0.4 = 0.2 gives none and 0.7 - 0.3 = 0.4 gives kA. A lone
  // nonzero value wins whatever the distance, but all-zero lists give none.
  const Case cases[] = {
      {{}, 0.0, kNoLanguage},
      {{{kA, 0.0}}, 0.0, kNoLanguage},
      {{{kA, 0.3}}, 0.9, kA},  // one value: no distance test
      {{{kA, 0.5}, {kB, 0.5}}, 0.0, kNoLanguage},
      {{{kA, 0.5 + eps}, {kB, 0.5 - eps}}, 0.0, kA},  // exceeds by 2 eps
      {{{kA, 0.5 + eps / 2}, {kB, 0.5}}, 0.0, kNoLanguage},
      {{{kA, 0.6}, {kB, 0.4}}, 0.25, kNoLanguage},
      {{{kA, 0.7}, {kB, 0.3}}, 0.25, kA},
      {{{kA, 1.0}, {kB, 0.0}}, 0.99, kA},
      {{{kA, 0.0}, {kB, 0.0}}, 0.0, kNoLanguage},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internal::decide_language(c.values, c.distance), c.expected)
        << c.values.size() << " values, distance " << c.distance;
  }
}

TEST(Decision, DetectsTheFixtureLanguages) {
  testing::FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(
      caches, {kA, kB, Language::kFrench, Language::kSpanish, Language::kItalian});
  struct Case {
    const char* text;
    Language expected;
  };
  const Case cases[] = {
      {"", kNoLanguage},
      {"12345 !!!", kNoLanguage},
      {"The weather is warm today", kA},
      {"Das Wetter ist heute schön", kB},
      {"Il fait beau et chaud aujourd'hui", Language::kFrench},
      {"Hoy el tiempo es cálido", Language::kSpanish},
      {"Oggi il tempo è caldo", Language::kItalian},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_language_of(detector, c.text), c.expected) << c.text;
}

TEST(Decision, HighMinimumDistanceRefusesShortTexts) {
  testing::FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector strict =
      testing::fixture_detector(caches, {Language::kSpanish, Language::kItalian}, false, 0.99);
  // The test expects the top two values for this short word to lie within 0.99 of each other.
  EXPECT_EQ(detect_language_of(strict, "casa"), kNoLanguage);
  // A text settled by a rule passes every allowed distance.
  const LanguageDetector with_german = testing::fixture_detector(caches, {kA, kB}, false, 0.99);
  EXPECT_EQ(detect_language_of(with_german, "straße"), kB);
}

}  // namespace
}  // namespace tavelo
