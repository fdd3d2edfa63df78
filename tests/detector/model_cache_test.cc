/*
 * Tests the model caches over a small German probability map and unique set. Lookups must read
 * exact keys and open a model once, and a language without a model must stay out of the cache. A
 * removed entry must be opened again, set models must answer only after an explicit load, and
 * concurrent first lookups must leave one entry. The open counts kept by FixtureModels let each
 * test tell a cache hit from a fresh open.
 */
#include "detector/model_cache.h"

#include <thread>
#include <vector>

#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

using testing::build_fixture_map;
using testing::build_fixture_set;
using testing::FixtureModels;

class ModelCacheTest : public ::testing::Test {
 protected:
  // Only German has models: a four-entry probability map and a unique set; every other language
  // and kind opens to nothing.
  ModelCacheTest() {
    models_.set_probability(Language::kGerman,
                            build_fixture_map({{"s", -1.5}, {"sch", -0.25}, {"ä", -4.0}, {"e", 0.0}}));
    models_.set_ngram_set(Language::kGerman, NgramSetKind::kUnique, build_fixture_set({"sch", "ß"}));
  }
  FixtureModels models_;
  // Members are built in declaration order, so models_ exists before its openers are taken. They
  // are destroyed in reverse, so the caches go first.
  ModelCaches caches_{models_.openers()};
};

TEST_F(ModelCacheTest, LookupLoadsOnceAndReadsExactKeys) {
  struct Case {
    std::string_view ngram;
    std::optional<double> expected;
  };
  // Present keys give their stored value even when it is 0.0, while prefixes, extensions, unknown
  // and empty keys give nullopt.
  const Case cases[] = {
      {"sch", -0.25},
      {"s", -1.5},
      {"ä", -4.0},
      {"e", 0.0},          // p = 1 is stored as 0
      {"sc", std::nullopt},  // a proper prefix of a key is no key
      {"schu", std::nullopt},
      {"x", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ngram_log_probability(caches_, Language::kGerman, c.ngram), c.expected) << c.ngram;
  }
  // Eight lookups, one open: the first loads the map and the misses do not reopen it.
  EXPECT_EQ(models_.probability_opens(Language::kGerman), 1);
}

TEST_F(ModelCacheTest, LanguageWithoutModelHasNoProbabilities) {
  EXPECT_FALSE(load_probability_model(caches_, Language::kEnglish));
  EXPECT_EQ(ngram_log_probability(caches_, Language::kEnglish, "s"), std::nullopt);
  // A failed open leaves no cache entry behind.
  EXPECT_EQ(caches_.probability_model_cache.size(), 0u);
}

TEST_F(ModelCacheTest, RemovedProbabilityModelLoadsAgain) {
  ASSERT_TRUE(ngram_log_probability(caches_, Language::kGerman, "s"));
  caches_.probability_model_cache.remove(Language::kGerman);
  EXPECT_EQ(ngram_log_probability(caches_, Language::kGerman, "s"), -1.5);
  // The removal forced the opener to run again, hence a second open.
  EXPECT_EQ(models_.probability_opens(Language::kGerman), 2);
}

TEST_F(ModelCacheTest, SetModelsAreTestedOnlyWhenLoaded) {
  const std::vector<std::string> words = {"schön"};
  // The trigrams of "schön" include "sch", which is in the German unique set.
  const NgramSet trigrams = ngram_set_of_words(words, 3);
  auto& unique = caches_.unique_ngram_model_cache;
  // Never loads by itself.
  EXPECT_EQ(ngram_set_contains_any(unique, Language::kGerman, trigrams), kNoLanguage);
  load_ngram_set_model(caches_, Language::kGerman, NgramSetKind::kUnique);
  EXPECT_EQ(ngram_set_contains_any(unique, Language::kGerman, trigrams), Language::kGerman);
  EXPECT_EQ(ngram_set_contains_any(unique, Language::kGerman, NgramSet{}), kNoLanguage);
  const std::vector<std::string> other = {"haus"};
  // Neither "hau" nor "aus" is in the set.
  EXPECT_EQ(ngram_set_contains_any(unique, Language::kGerman, ngram_set_of_words(other, 3)),
            kNoLanguage);
  // Loading again finds the entry and opens nothing.
  load_ngram_set_model(caches_, Language::kGerman, NgramSetKind::kUnique);
  EXPECT_EQ(models_.set_opens(Language::kGerman, NgramSetKind::kUnique), 1);
  // A kind without a file stays absent.
  load_ngram_set_model(caches_, Language::kGerman, NgramSetKind::kMostCommon);
  EXPECT_EQ(caches_.most_common_ngram_model_cache.size(), 0u);

  unique.remove(Language::kGerman);
  // After removal the set answers none without being reloaded.
  EXPECT_EQ(ngram_set_contains_any(unique, Language::kGerman, trigrams), kNoLanguage);
}

TEST_F(ModelCacheTest, ConcurrentFirstLookupsLeaveOneEntry) {
  std::vector<std::thread> threads;
  // Eight threads, fifty lookups each, all racing for the first load.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([this] {
      for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(ngram_log_probability(caches_, Language::kGerman, "sch"), -0.25);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(caches_.probability_model_cache.size(), 1u);
  // Racing threads may each open the file before one entry is kept, so the test only requires at
  // least one open.
  EXPECT_GE(models_.probability_opens(Language::kGerman), 1);
}

}  // namespace
}  // namespace tavelo
