// The three rules: word vote, candidate filter, n-gram sets.
#include <string>
#include <vector>

#include "detector/detector.h"
#include "detector/internal/pipeline.h"
#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

using testing::build_fixture_set;
using testing::FixtureModels;

// Words as the pipeline makes them: trimmed, lower-cased matches.
Language vote(const LanguageDetector& detector, std::string_view text,
              const LanguageSet& languages) {
  Words words;
  extract_words(text, words);
  return internal::vote_language_by_scripts(detector, words.list, languages);
}

LanguageSet narrow(std::string_view text, const LanguageSet& languages) {
  Words words;
  extract_words(text, words);
  return internal::narrow_candidate_languages(words.list, languages);
}

class RulesTest : public ::testing::Test {
 protected:
  FixtureModels models_;
  ModelCaches caches_{models_.openers()};
};

TEST_F(RulesTest, WordVoteOverAllLanguages) {
  const LanguageDetector detector =
      new_language_detector(all_languages(), false, false, 0.0, caches_);
  struct Case {
    const char* text;
    Language expected;
  };
  const Case cases[] = {
      {"", kNoLanguage},
      {"hello world", kNoLanguage},         // no word counts anything
      {"straße", Language::kGerman},        // German's unique letter
      {"das ist straße", kNoLanguage},      // 2 of 3 words voted none: none stays and wins
      {"straße groß", Language::kGerman},
      {"日本語です", Language::kJapanese},  // 3 Chinese vs 2 Japanese words: Japanese
      {"中文", Language::kChinese},
      {"ελληνικά", Language::kGreek},       // a script of one language
      {"한국어", Language::kKorean},
      {"¿¡", kNoLanguage},                  // Spanish marks are no word characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vote(detector, c.text, detector.languages), c.expected) << c.text;
  }
}

TEST_F(RulesTest, WordVoteRespectsTheChosenSet) {
  const LanguageDetector detector =
      new_language_detector(all_languages(), false, false, 0.0, caches_);
  const LanguageSet german = {Language::kGerman};
  // "ł" counts Polish alone: not in the set, the word votes none.
  EXPECT_EQ(vote(detector, "łódź", german), kNoLanguage);
  // Chinese and Japanese in one word vote Japanese even outside the set.
  EXPECT_EQ(vote(detector, "abcあ中", german), Language::kJapanese);
}

TEST_F(RulesTest, WordVoteTieBetweenTwoLanguagesGivesNone) {
  const LanguageDetector detector =
      new_language_detector(LanguageSet{Language::kGerman, Language::kGreek}, false, false, 0.0,
                            caches_);
  EXPECT_EQ(vote(detector, "straße ελλάδα", detector.languages), kNoLanguage);
  EXPECT_EQ(vote(detector, "straße groß ελλάδα", detector.languages), Language::kGerman);
}

TEST_F(RulesTest, DetectorTablesFollowItsLanguages) {
  const LanguageDetector efg = new_language_detector(
      LanguageSet{Language::kEnglish, Language::kFrench, Language::kGerman}, false, false, 0.0,
      caches_);
  EXPECT_EQ(efg.unique_letter_languages, LanguageSet{Language::kGerman});
  EXPECT_TRUE(efg.single_language_alphabets.empty());

  const LanguageDetector greek_japanese = new_language_detector(
      LanguageSet{Language::kEnglish, Language::kGreek, Language::kJapanese, Language::kChinese},
      false, false, 0.0, caches_);
  const HashMap<Alphabet, Language> expected = {{Alphabet::kGreek, Language::kGreek},
                                                {Alphabet::kHiragana, Language::kJapanese},
                                                {Alphabet::kKatakana, Language::kJapanese}};
  EXPECT_EQ(greek_japanese.single_language_alphabets, expected);
  EXPECT_FALSE(greek_japanese.single_language_mode);
}

TEST(CandidateFilter, NarrowsByScriptAndSpecialLetters) {
  const LanguageSet four = {Language::kEnglish, Language::kGerman, Language::kFrench,
                            Language::kSpanish};
  struct Case {
    const char* text;
    LanguageSet languages;
    LanguageSet expected;
  };
  const Case cases[] = {
      {"", four, four},
      {"über straße", four, {Language::kGerman, Language::kSpanish}},
      {"über", {Language::kEnglish, Language::kGerman}, {Language::kGerman}},
      {"hello world", four, four},
      {"где он", four, {}},          // Cyrillic dominates, none of the four uses it
      {"abc где", four, four},       // equal counts: no dominant script
      {"abc где α", four, {}},       // Cyrillic before Latin on a tie for the top
      {"abcд", four, four},          // mixed word: no alphabet covers it
      {"čaša je dobra ovdje", {Language::kCzech, Language::kEnglish}, {Language::kCzech}},
      {"čaja je dobra ovdje",
       {Language::kCzech, Language::kEnglish},
       {Language::kCzech, Language::kEnglish}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(narrow(c.text, c.languages), c.expected) << c.text;
  }
}

// Unique sets: German {sch, ß}, Korean {한}, Japanese {の}, Hindi {है};
// most common: German {der}, Japanese {です}.
class NgramSetRuleTest : public ::testing::Test {
 protected:
  NgramSetRuleTest() {
    using K = NgramSetKind;
    models_.set_ngram_set(Language::kGerman, K::kUnique, build_fixture_set({"sch", "ß"}));
    models_.set_ngram_set(Language::kGerman, K::kMostCommon, build_fixture_set({"der"}));
    models_.set_ngram_set(Language::kEnglish, K::kUnique, build_fixture_set({"th", "ough"}));
    models_.set_ngram_set(Language::kKorean, K::kUnique, build_fixture_set({"한"}));
    models_.set_ngram_set(Language::kJapanese, K::kUnique, build_fixture_set({"の"}));
    models_.set_ngram_set(Language::kJapanese, K::kMostCommon, build_fixture_set({"す"}));
  }

  Language rule(const LanguageDetector& detector, std::string_view text) {
    Words words;
    extract_words(text, words);
    return internal::detect_language_from_ngram_sets(detector, words);
  }

  FixtureModels models_;
  ModelCaches caches_{models_.openers()};
};

TEST_F(NgramSetRuleTest, LowAccuracyDetectorUsesUniqueSets) {
  const LanguageDetector detector = testing::fixture_detector(
      caches_, {Language::kGerman, Language::kEnglish, Language::kKorean, Language::kJapanese},
      true);
  struct Case {
    const char* text;
    Language expected;
  };
  const Case cases[] = {
      {"schule", Language::kGerman},
      {"schule schön", Language::kGerman},       // hits of one language count once
      {"schule through", kNoLanguage},           // two languages hit
      {"the", Language::kEnglish},               // bigram "th" against the unique set
      {"der", kNoLanguage},                      // most common sets only with one language
      {"한", Language::kKorean},                 // Korean unigrams are tested
      {"の", kNoLanguage},                       // Japanese unigrams only with one language
      {"haus", kNoLanguage},
  };
  for (const Case& c : cases) EXPECT_EQ(rule(detector, c.text), c.expected) << c.text;
}

TEST_F(NgramSetRuleTest, SingleLanguageDetectorAlsoUsesMostCommonSets) {
  const LanguageDetector german = testing::fixture_detector(caches_, {Language::kGerman});
  EXPECT_EQ(rule(german, "der hund"), Language::kGerman);
  EXPECT_EQ(rule(german, "ß"), kNoLanguage);  // German unigrams are never tested
  const LanguageDetector japanese = testing::fixture_detector(caches_, {Language::kJapanese});
  EXPECT_EQ(rule(japanese, "の"), Language::kJapanese);
  EXPECT_EQ(rule(japanese, "す"), Language::kJapanese);
}

TEST_F(NgramSetRuleTest, BigramsAreTestedAgainstUniqueSetsOnly) {
  models_.set_ngram_set(Language::kFrench, NgramSetKind::kMostCommon, build_fixture_set({"le"}));
  const LanguageDetector french = testing::fixture_detector(caches_, {Language::kFrench});
  EXPECT_EQ(rule(french, "le"), kNoLanguage);
}

TEST_F(NgramSetRuleTest, SetsLoadAtConstructionOnlyForTheseModes) {
  testing::fixture_detector(caches_, {Language::kGerman, Language::kEnglish});
  new_language_detector(all_languages(), false, false, 0.0, caches_);
  EXPECT_EQ(caches_.unique_ngram_model_cache.size(), 0u);
  EXPECT_EQ(caches_.most_common_ngram_model_cache.size(), 0u);
  testing::fixture_detector(caches_, {Language::kGerman});
  EXPECT_TRUE(caches_.unique_ngram_model_cache.contains(Language::kGerman));
  EXPECT_TRUE(caches_.most_common_ngram_model_cache.contains(Language::kGerman));
  EXPECT_EQ(caches_.probability_model_cache.size(), 0u);
}

}  // namespace
}  // namespace tavelo
