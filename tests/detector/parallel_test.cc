// Parallel methods against their sequential forms, and unloading. These tests
// also run under ThreadSanitizer.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "base/stop.h"
#include "detector/detector.h"
#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

constexpr Language kEn = Language::kEnglish;
constexpr Language kDe = Language::kGerman;

// Every test shares texts_, which holds all corpus lines followed by the added cases.
class ParallelTest : public ::testing::Test {
 protected:
  ParallelTest() {
    models_.add_trained_models();
    for (const testing::FixtureText& text : testing::fixture_corpus()) {
      for (const std::string& line : text.lines) texts_.push_back(line);
    }
    // Repeats, empty and odd texts, a mixed text, very different lengths.
    texts_.push_back(texts_.front());
    texts_.push_back("");
    texts_.push_back("12 34 !!");
    texts_.push_back("straße");
    // Indexing 30 and 60 needs a corpus of at least 61 lines.
    texts_.push_back(texts_[0] + " " + texts_[30] + " " + texts_[60]);
    texts_.push_back("a");
  }
  testing::FixtureModels models_;
  // Declared after models_, so the openers are taken from a built FixtureModels.
  ModelCaches caches_{models_.openers()};
  std::vector<std::string> texts_;
};

TEST_F(ParallelTest, ResultsMatchTheSequentialMethodsInInputOrder) {
  const LanguageDetector detector = testing::fixture_detector(
      caches_, {kEn, kDe, Language::kFrench, Language::kSpanish, Language::kItalian});

  // Each parallel method must return one result per text in input order, checked index by index
  // against the sequential call.
  const auto languages = detect_languages_in_parallel_of(detector, texts_);
  const auto values = compute_language_confidence_values_in_parallel(detector, texts_);
  const auto confidences = compute_language_confidence_in_parallel(detector, texts_, kDe);
  const auto sections = detect_multiple_languages_in_parallel_of(detector, texts_);
  ASSERT_EQ(languages.size(), texts_.size());
  ASSERT_EQ(values.size(), texts_.size());
  ASSERT_EQ(confidences.size(), texts_.size());
  ASSERT_EQ(sections.size(), texts_.size());
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    const std::string& text = texts_[i];
    EXPECT_EQ(languages[i], detect_language_of(detector, text)) << text;
    const auto expected = compute_language_confidence_values(detector, text);
    ASSERT_EQ(values[i].size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
      // Sums follow hash orders, so only the last bits may differ.
      EXPECT_EQ(values[i][k].language, expected[k].language) << text;
      EXPECT_NEAR(values[i][k].value, expected[k].value, 1e-12) << text;
    }
    EXPECT_NEAR(confidences[i], compute_language_confidence(detector, text, kDe), 1e-12);
    // Sections are compared exactly.
    EXPECT_EQ(sections[i], detect_multiple_languages_of(detector, text)) << text;
  }
}

TEST_F(ParallelTest, EmptyListAndForeignLanguage) {
  const LanguageDetector detector = testing::fixture_detector(caches_, {kEn, kDe});
  const std::vector<std::string> none;
  EXPECT_TRUE(detect_languages_in_parallel_of(detector, none).empty());
  EXPECT_TRUE(compute_language_confidence_values_in_parallel(detector, none).empty());
  EXPECT_TRUE(compute_language_confidence_in_parallel(detector, none, kEn).empty());
  EXPECT_TRUE(detect_multiple_languages_in_parallel_of(detector, none).empty());
  for (const double value :
       compute_language_confidence_in_parallel(detector, texts_, Language::kJapanese)) {
    EXPECT_EQ(value, 0.0);
  }
}

TEST_F(ParallelTest, PreloadingLoadsEveryLanguageOnce) {
  // Preloading opens the probability models at construction.
  testing::fixture_detector(caches_, {kEn, kDe, Language::kFrench, Language::kDutch}, false, 0.0,
                            true);
  EXPECT_EQ(caches_.probability_model_cache.size(), 3u);  // Dutch has no model
  // English and German are already cached, so this second preload opens nothing and both counts
  // stay at 1.
  testing::fixture_detector(caches_, {kEn, kDe}, false, 0.0, true);
  EXPECT_EQ(models_.probability_opens(kEn), 1);
  EXPECT_EQ(models_.probability_opens(kDe), 1);
}

TEST_F(ParallelTest, UnloadingKeepsDetectorsWorking) {
  models_.set_ngram_set(kDe, NgramSetKind::kUnique, testing::build_fixture_set({"sch"}));
  const LanguageDetector both = testing::fixture_detector(caches_, {kEn, kDe});
  const LanguageDetector english = testing::fixture_detector(caches_, {kEn, Language::kFrench});
  const auto before = detect_languages_in_parallel_of(both, texts_);
  const auto english_before = detect_languages_in_parallel_of(english, texts_);
  // The two detectors' detections loaded English, German and French into the shared caches.
  EXPECT_EQ(caches_.probability_model_cache.size(), 3u);
  const int opens_before = models_.probability_opens(kEn);

  // Unloading works on the shared caches, so English goes even though the detector `english` still
  // uses it.
  unload_language_models(both);
  EXPECT_EQ(caches_.probability_model_cache.size(), 1u);  // French stays
  unload_language_models(both);                           // twice is harmless
  // Results stay the same because unloaded models are opened again on the next lookup.
  EXPECT_EQ(detect_languages_in_parallel_of(both, texts_), before);
  // The other detector lost English too and loads it again.
  EXPECT_EQ(detect_languages_in_parallel_of(english, texts_), english_before);
  EXPECT_GT(models_.probability_opens(kEn), opens_before);
}

// Another thread may unload a model between its loading and its reading by a
// detection; the detection must still answer as if nothing had happened.
TEST_F(ParallelTest, UnloadingWhileOtherThreadsDetect) {
  const LanguageDetector detector = testing::fixture_detector(caches_, {kEn, kDe});
  std::vector<Language> expected;
  // Expected answers are computed single-threaded, before the unloader starts.
  for (const std::string& text : texts_) expected.push_back(detect_language_of(detector, text));

  std::atomic<bool> done = false;
  std::thread unloader([&] {
    while (!done.load()) unload_language_models(detector);
  });
  std::vector<std::thread> detectors;
  // Atomic, because three detector threads may count mismatches at once.
  std::atomic<int> mismatches = 0;
  for (int t = 0; t < 3; ++t) {
    detectors.emplace_back([&] {
      for (int round = 0; round < 20; ++round) {
        for (std::size_t i = 0; i < texts_.size(); ++i) {
          if (detect_language_of(detector, texts_[i]) != expected[i]) ++mismatches;
        }
      }
    });
  }
  for (std::thread& thread : detectors) thread.join();
  // done is set only after every detector thread has joined, so unloading runs through all
  // detection rounds.
  done = true;
  unloader.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST_F(ParallelTest, UnloadingSetModelsOnlyForLowAccuracyOrSingleLanguage) {
  models_.set_ngram_set(kDe, NgramSetKind::kUnique, testing::build_fixture_set({"sch"}));
  // The low-accuracy detector loads the German unique set at construction, so "sch" decides
  // German.
  const LanguageDetector low = testing::fixture_detector(caches_, {kEn, kDe}, true);
  EXPECT_EQ(detect_language_of(low, "schule"), kDe);
  // Unloading a detector that is neither low-accuracy nor single-language leaves the set models
  // cached.
  unload_language_models(testing::fixture_detector(caches_, {kEn, kDe}));
  EXPECT_TRUE(caches_.unique_ngram_model_cache.contains(kDe));
  unload_language_models(low);
  EXPECT_FALSE(caches_.unique_ngram_model_cache.contains(kDe));
  // The rule finds nothing until such a detector is built again.
  const auto values = compute_language_confidence_values(low, "schule");
  // With the set gone, the first value stays below 1.0.
  EXPECT_LT(values[0].value, 1.0);
  // Building a German-only detector loads German's sets into the shared caches again, and `low`
  // reads them from there.
  testing::fixture_detector(caches_, {kDe});
  EXPECT_EQ(compute_language_confidence_values(low, "schule")[0],
            (ConfidencePair{kDe, 1.0}));
}

TEST_F(ParallelTest, StopInsideOneTextEndsTheCall) {
  ModelOpeners openers = models_.openers();
  openers.probability = [](Language) -> std::optional<fst::Map> { stop("corrupt model"); };
  // A separate cache with the failing opener leaves caches_ unaffected.
  ModelCaches broken(openers);
  const LanguageDetector detector = testing::fixture_detector(broken, {kEn, kDe});
  // The Stop raised inside one worker must come out of the parallel call.
  EXPECT_THROW(detect_languages_in_parallel_of(detector, texts_), Stop);
}

}  // namespace
}  // namespace tavelo
