/*
 * Tests how detectors turn n-gram scores into confidence values. Small hand-made maps with chosen
 * log-probabilities let each expected value be traced by hand. Trained fixture models check
 * ranking, determinism, rule-decided results and languages without models. Each test wraps a
 * FixtureModels' openers in a ModelCaches and builds a detector over a language set from it.
 * Results are ConfidencePair vectors with the highest value first. Where values are zero, the
 * expected vectors follow the detector's own language order, not the order the set was written in.
 */
#include <bit>
#include <cmath>
#include <numeric>
#include <string>

#include "detector/detector.h"
#include "detector/internal/pipeline.h"
#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

using testing::build_fixture_map;
using testing::FixtureModels;

constexpr Language kEn = Language::kEnglish;
constexpr Language kDe = Language::kGerman;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// Returns -1.0 for a language missing from the list, a value no confidence takes, so an absent
// entry fails any comparison with an expected value.
double value_of(const std::vector<ConfidencePair>& values, Language language) {
  for (const ConfidencePair& pair : values) {
    if (pair.language == language) return pair.value;
  }
  return -1.0;
}

// Two hand-made models over the letters a and b, chosen so that every scored
// length, the back-off and the division by known unigrams change the result.
class ScoringTest : public ::testing::Test {
 protected:
  // In the worked sums, each distinct n-gram of the text counts once, and an unknown one backs off
  // to a shorter known one. For "aba" and "bab" in English, aba scores -2 and bab falls back to
  // -1, giving -3. German scores -0.1 for each, giving -0.2.
  ScoringTest() {
    models_.set_probability(kEn, build_fixture_map({{"a", -1}, {"b", -1}, {"ab", -1}, {"aba", -2}}));
    models_.set_probability(kDe,
                            build_fixture_map({{"a", -2}, {"b", -2}, {"aba", -0.1}, {"bab", -0.1}}));
  }
  FixtureModels models_;
  // caches_ is declared after models_, so it is built from openers of an already constructed
  // models_. Swapping the two declarations would hand it openers of an unconstructed object.
  ModelCaches caches_{models_.openers()};
};

// The softmax share of the first of two log scores. For example, share(-4.3, -6.5) is e^2.2 /
// (e^2.2 + 1), about 0.90.
double share(double a, double b) { return std::exp(a) / (std::exp(a) + std::exp(b)); }

TEST_F(ScoringTest, BelowOneHundredTwentyCharsScoresAllLengthsPerKnownUnigram) {
  const LanguageDetector detector = testing::fixture_detector(caches_, {kEn, kDe});
  // 119 characters: n = 1..5, sums divided by the 2 known unigrams.
  // English: -2 -2 -3 -3 -3 = -13 -> -6.5; German: -4 -4 -0.2 -0.2 -0.2 = -8.6 -> -4.3.
  const auto values = compute_language_confidence_values(detector, repeat("ab", 59) + "a");
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].language, kDe);
  EXPECT_NEAR(values[0].value, share(-4.3, -6.5), 1e-12);
  EXPECT_NEAR(values[1].value, share(-6.5, -4.3), 1e-12);
}

// With the space, the text is 121 characters, so only trigrams are scored. Both words have the
// same trigrams aba and bab, and the sums are not divided by the known unigrams: English -3,
// German -0.2.
TEST_F(ScoringTest, FromOneHundredTwentyCharsScoresTrigramsAlone) {
  const LanguageDetector detector = testing::fixture_detector(caches_, {kEn, kDe});
  // Split into words: the total over all words counts, not the longest word.
  const auto values =
      compute_language_confidence_values(detector, repeat("ab", 30) + " " + repeat("ab", 30));
  EXPECT_EQ(values[0].language, kDe);
  EXPECT_NEAR(values[0].value, share(-0.2, -3), 1e-12);
}

// In low accuracy mode, "abab" is scored on its trigrams alone, as in the long text. "ab" has no
// trigram, so every language gets 0.0.
TEST_F(ScoringTest, LowAccuracyScoresTrigramsAloneAndNothingBelowThreeChars) {
  const LanguageDetector detector = testing::fixture_detector(caches_, {kEn, kDe}, true);
  auto values = compute_language_confidence_values(detector, "abab");
  EXPECT_NEAR(value_of(values, kDe), share(-0.2, -3), 1e-12);

  values = compute_language_confidence_values(detector, "ab");
  EXPECT_EQ(values, (std::vector<ConfidencePair>{{kEn, 0.0}, {kDe, 0.0}}));
}

TEST_F(ScoringTest, LengthsLongerThanTheTextAreSkipped) {
  const LanguageDetector detector = testing::fixture_detector(caches_, {kEn, kDe});
  // Two characters: n = 1 and 2 only. English -2 -1 = -3 / 2; German -4 -2 = -6 / 2.
  const auto values = compute_language_confidence_values(detector, "ab");
  // share(-1.5, -3) is e^1.5 / (e^1.5 + 1), about 0.82.
  EXPECT_NEAR(value_of(values, kEn), share(-1.5, -3), 1e-12);
}

// The 130 characters put this text in trigram-only scoring. exp(-1014) and exp(-1040) are both 0
// in double, so a plain share would be 0/0. The expected values give German, the larger sum, 1.0;
// English gets 0.0, and so does French, which has no model.
TEST_F(ScoringTest, UnderflowGivesTheBestFirstLengthSumOne) {
  std::vector<std::pair<std::string, double>> en, de;
  for (char c = 'a'; c <= 'z'; ++c) {
    en.emplace_back(std::string(1, c), -40.0);
    de.emplace_back(std::string(1, c), -39.0);
  }
  FixtureModels models;
  models.set_probability(kEn, build_fixture_map(en));
  models.set_probability(kDe, build_fixture_map(de));
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(caches, {kEn, kDe, Language::kFrench});
  // 130 characters, 26 distinct trigrams, each backed off to one letter:
  // English -1040, German -1014; both exponentials are 0.
  const auto values =
      compute_language_confidence_values(detector, repeat("abcdefghijklmnopqrstuvwxyz", 5));
  EXPECT_EQ(values, (std::vector<ConfidencePair>{{kDe, 1.0}, {kEn, 0.0}, {Language::kFrench, 0.0}}));
}

// Digits, punctuation and white space yield no words, so the result is built only from
// detector.languages, each language at 0.0.
TEST(ConfidenceValues, TextWithoutWordsGivesZerosInSetOrder) {
  FixtureModels models;
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(
      caches, {kEn, kDe, Language::kFrench, Language::kSpanish, Language::kItalian});
  std::vector<ConfidencePair> expected;
  for (const Language language : detector.languages) expected.push_back({language, 0.0});
  for (const char* text : {"", "   \t\n", "123 456", "?!.,;:", "2024-12-12"}) {
    EXPECT_EQ(compute_language_confidence_values(detector, text), expected) << text;
  }
}

// The same text gives bit-identical values on every call, although each call
// makes its maps with new hash keys.
TEST(ConfidenceValues, RepeatedCallsGiveIdenticalBits) {
  // Comparing the values' bit patterns makes even a last-bit change, such as from summing in a
  // different order, fail. 100 rounds per text give differing hash keys many chances to show.
  FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(
      caches, {kEn, kDe, Language::kFrench, Language::kSpanish, Language::kItalian});
  for (const char* text : {"the children were playing in the garden", "die Kinder im Garten",
                           "les enfants", "los niños jugaban", "i bambini giocavano", "a e i o u"}) {
    const auto first = compute_language_confidence_values(detector, text);
    for (int round = 0; round < 100; ++round) {
      const auto again = compute_language_confidence_values(detector, text);
      ASSERT_EQ(again.size(), first.size());
      for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(again[i].language, first[i].language) << text;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(again[i].value),
                  std::bit_cast<std::uint64_t>(first[i].value)) << text;
      }
    }
  }
}

// For each text, the top language must be the expected one. The values must not increase down the
// list and must sum to one within 1e-9.
TEST(ConfidenceValues, TrainedModelsGiveValuesThatSumToOne) {
  FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(
      caches, {kEn, kDe, Language::kFrench, Language::kSpanish, Language::kItalian});
  struct Case {
    const char* text;
    Language expected;
  };
  const Case cases[] = {
      {"the children were playing in the garden", kEn},
      {"die Kinder spielten im Garten", kDe},
      {"les enfants jouaient dans le jardin", Language::kFrench},
      {"los niños jugaban en el jardín", Language::kSpanish},
      {"i bambini giocavano in giardino", Language::kItalian},
  };
  for (const Case& c : cases) {
    const auto values = compute_language_confidence_values(detector, c.text);
    EXPECT_EQ(values[0].language, c.expected) << c.text;
    double sum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      sum += values[i].value;
      if (i > 0) {
        EXPECT_GE(values[i - 1].value, values[i].value) << c.text;
      }
    }
    EXPECT_NEAR(sum, 1.0, 1e-9) << c.text;
  }
}

// When a rule decides, the chosen language gets 1.0 and the rest 0.0. The zeros come in English,
// Greek, Italian order, not the order Italian, German, English, Greek that the set was given in.
TEST(ConfidenceValues, RulesSettleWithOneAndZerosInLanguageOrder) {
  FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector =
      testing::fixture_detector(caches, {Language::kItalian, kDe, kEn, Language::kGreek});
  // German's unique letter decides the vote; Greek's script does.
  EXPECT_EQ(compute_language_confidence_values(detector, "straße"),
            (std::vector<ConfidencePair>{{kDe, 1.0}, {kEn, 0.0}, {Language::kGreek, 0.0},
                                         {Language::kItalian, 0.0}}));
  EXPECT_EQ(compute_language_confidence_values(detector, "καλημέρα")[0],
            (ConfidencePair{Language::kGreek, 1.0}));
}

// The Cyrillic text leaves neither language as a candidate. The zeros list English before German
// although the set was given as {kDe, kEn}.
TEST(ConfidenceValues, NoCandidateLeftGivesZerosInLanguageOrder) {
  FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(caches, {kDe, kEn});
  EXPECT_EQ(compute_language_confidence_values(detector, "где он"),
            (std::vector<ConfidencePair>{{kEn, 0.0}, {kDe, 0.0}}));
}

// Dutch has no fixture model, so it stays at 0.0 and English, the only scored language, takes 1.0.
TEST(ConfidenceValues, CandidateWithoutModelKeepsZero) {
  FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(caches, {kEn, Language::kDutch});
  const auto values = compute_language_confidence_values(detector, "the house is old");
  EXPECT_EQ(values, (std::vector<ConfidencePair>{{kEn, 1.0}, {Language::kDutch, 0.0}}));
}

// A single-language detector reports 1.0 only when a rule picks its language, and 0.0 otherwise,
// where detection gives kNoLanguage. No probability model was opened for German.
TEST(ConfidenceValues, SingleLanguageDetectorNeverScores) {
  FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(caches, {kDe});
  EXPECT_TRUE(detector.single_language_mode);
  EXPECT_EQ(compute_language_confidence_values(detector, "straße"),
            (std::vector<ConfidencePair>{{kDe, 1.0}}));
  EXPECT_EQ(compute_language_confidence_values(detector, "die Kinder spielten"),
            (std::vector<ConfidencePair>{{kDe, 0.0}}));
  EXPECT_EQ(detect_language_of(detector, "die Kinder spielten"), kNoLanguage);
  EXPECT_EQ(models.probability_opens(kDe), 0);
}

TEST(ConfidenceValues, RuleNamingALanguageOutsideTheSetSetsNothing) {
  FixtureModels models;
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(caches, {kDe, kEn});
  const LanguageSet german = {kDe};
  // One word counting Japanese (Hiragana) and Chinese (Han) votes Japanese.
  EXPECT_EQ(internal::compute_confidence_values_among(detector, "abcあ中", german),
            (std::vector<ConfidencePair>{{kDe, 0.0}}));
  EXPECT_EQ(detect_language_among(detector, "abcあ中", german), kNoLanguage);
}

// The single value equals the matching entry of the full list. A language the detector does not
// cover, here French, reads as 0.0.
TEST(ConfidenceValues, ComputeLanguageConfidenceReadsOneValue) {
  FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(caches, {kEn, kDe});
  const auto values = compute_language_confidence_values(detector, "the old house");
  EXPECT_EQ(compute_language_confidence(detector, "the old house", kEn), value_of(values, kEn));
  EXPECT_EQ(compute_language_confidence(detector, "the old house", Language::kFrench), 0.0);
}

}  // namespace
}  // namespace tavelo
