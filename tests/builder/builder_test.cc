/*
 * Tests LanguageDetectorBuilder's factories, its setters and build. Each factory is checked for
 * the language set it chooses and for the defaults it leaves: distance 0, no preloading and no low
 * accuracy. An empty language set, or a code of no language, must stop with a Stop. The minimum
 * relative distance setter accepts only values from 0 to 0.99 and keeps the old value otherwise.
 * build copies the builder's state at the moment of the call, so later setter calls do not reach a
 * detector already built.
 */
#include "builder/builder.h"

#include <cmath>
#include <limits>
#include <vector>

#include "base/stop.h"
#include "detector/model_cache.h"
#include "gtest/gtest.h"
#include "language/language_script.h"

namespace tavelo {
namespace {

// Runs make and requires that it throws a Stop with the empty-set message; a make that returns
// normally fails the test.
void expect_empty_set_stop(void (*make)()) {
  try {
    make();
    FAIL() << "no stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.message(), kEmptyLanguagesMessage);
  }
}

TEST(Builder, ClassMethodsChooseTheirLanguages) {
  using B = LanguageDetectorBuilder;
  // The expected spoken set is every language but Latin, and it is checked below to hold 74
  // languages.
  LanguageSet spoken = all_languages();
  spoken.erase(Language::kLatin);
  struct Case {
    const char* name;
    LanguageDetectorBuilder builder;
    LanguageSet expected;
  };
  const Language english_german[] = {Language::kEnglish, Language::kGerman};
  // A language given twice collapses to one member of the set.
  const Language english_twice[] = {Language::kEnglish, Language::kEnglish};
  const IsoCode639_1 en_de_1[] = {IsoCode639_1::kEn, IsoCode639_1::kDe};
  const IsoCode639_3 en_de_3[] = {IsoCode639_3::kEng, IsoCode639_3::kDeu};
  const Case cases[] = {
      {"all", B::from_all_languages(), all_languages()},
      {"spoken", B::from_all_spoken_languages(), spoken},
      {"arabic", B::from_all_languages_with_arabic_script(),
       languages_with_alphabet(Alphabet::kArabic)},
      {"cyrillic", B::from_all_languages_with_cyrillic_script(),
       languages_with_alphabet(Alphabet::kCyrillic)},
      {"devanagari", B::from_all_languages_with_devanagari_script(),
       {Language::kHindi, Language::kMarathi}},
      {"latin", B::from_all_languages_with_latin_script(),
       languages_with_alphabet(Alphabet::kLatin)},
      {"without none", B::from_all_languages_without({}), all_languages()},
      {"languages", B::from_languages(english_german), {Language::kEnglish, Language::kGerman}},
      {"duplicates", B::from_languages(english_twice), {Language::kEnglish}},
      {"iso 639-1", B::from_iso_codes_639_1(en_de_1), {Language::kEnglish, Language::kGerman}},
      {"iso 639-3", B::from_iso_codes_639_3(en_de_3), {Language::kEnglish, Language::kGerman}},
  };
  // Every factory, whatever its languages, leaves the same defaults.
  for (const Case& c : cases) {
    EXPECT_EQ(c.builder.languages(), c.expected) << c.name;
    EXPECT_EQ(c.builder.minimum_relative_distance(), 0.0) << c.name;
    EXPECT_FALSE(c.builder.preload_language_models()) << c.name;
    EXPECT_FALSE(c.builder.low_accuracy_mode()) << c.name;
  }
  EXPECT_EQ(B::from_all_spoken_languages().languages().size(), 74u);

  // An exclusion list that names English twice removes English once and nothing else.
  const Language without_english[] = {Language::kEnglish, Language::kEnglish};
  LanguageSet expected = all_languages();
  expected.erase(Language::kEnglish);
  EXPECT_EQ(B::from_all_languages_without(without_english).languages(), expected);
}

TEST(Builder, EmptyLanguageSetsStop) {
  expect_empty_set_stop([] { LanguageDetectorBuilder::from_languages({}); });
  expect_empty_set_stop([] { LanguageDetectorBuilder::from_iso_codes_639_1({}); });
  expect_empty_set_stop([] { LanguageDetectorBuilder::from_iso_codes_639_3({}); });
  // Excluding every language, gathered by index from 0 to kLanguageCount - 1, leaves an empty set
  // and must stop just like an empty input.
  expect_empty_set_stop([] {
    std::vector<Language> every;
    for (int v = 0; v < kLanguageCount; ++v) every.push_back(language_at(v));
    LanguageDetectorBuilder::from_all_languages_without(every);
  });
}

TEST(Builder, CodeOfNoLanguageStops) {
  // One code of no language among valid codes is enough to stop.
  const IsoCode639_1 none_1[] = {IsoCode639_1::kEn, kNoIsoCode639_1};
  const IsoCode639_3 none_3[] = {kNoIsoCode639_3};
  EXPECT_THROW(LanguageDetectorBuilder::from_iso_codes_639_1(none_1), Stop);
  EXPECT_THROW(LanguageDetectorBuilder::from_iso_codes_639_3(none_3), Stop);
}

TEST(Builder, MinimumRelativeDistanceRange) {
  struct Case {
    double distance;
    bool accepted;
  };
  // The edges: 0.99 is accepted and 0.991 and 1.0 are refused. -0.0 is accepted, and NaN and both
  // infinities are refused.
  const Case cases[] = {
      {0.0, true},
      {0.99, true},
      {0.5, true},
      {-0.0, true},
      {0.991, false},
      {-0.01, false},
      {1.0, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {std::numeric_limits<double>::infinity(), false},
      {-std::numeric_limits<double>::infinity(), false},
  };
  for (const Case& c : cases) {
    LanguageDetectorBuilder builder = LanguageDetectorBuilder::from_all_languages();
    // Sets 0.25 first so that a refused value can be seen to leave the earlier value in place
    // rather than reset it.
    ASSERT_TRUE(builder.with_minimum_relative_distance(0.25));
    EXPECT_EQ(builder.with_minimum_relative_distance(c.distance), c.accepted) << c.distance;
    if (c.accepted) {
      // For -0.0 this passes either way, since -0.0 compares equal to 0.0.
      EXPECT_EQ(builder.minimum_relative_distance(), c.distance);
    } else {
      EXPECT_EQ(builder.minimum_relative_distance(), 0.25);  // unchanged
    }
  }
}

TEST(Builder, BuildCopiesTheCurrentState) {
  const Language languages[] = {Language::kEnglish, Language::kGerman};
  LanguageDetectorBuilder builder = LanguageDetectorBuilder::from_languages(languages);
  builder.with_minimum_relative_distance(0.3);
  // first is built before the later setter calls, so its fields must keep 0.3 and no low accuracy,
  // which shows that build copies the state.
  const LanguageDetector first = builder.build();
  builder.with_low_accuracy_mode();
  builder.with_low_accuracy_mode();  // harmless twice
  builder.with_minimum_relative_distance(0.1);
  const LanguageDetector second = builder.build();

  // The other setters leave the language set as it was, so the first detector's languages still
  // equal the builder's.
  EXPECT_EQ(first.languages, builder.languages());
  EXPECT_EQ(first.minimum_relative_distance, 0.3);
  EXPECT_FALSE(first.low_accuracy_mode);
  EXPECT_EQ(second.minimum_relative_distance, 0.1);
  EXPECT_TRUE(second.low_accuracy_mode);
  EXPECT_FALSE(second.single_language_mode);
  // Compared by address: the detector points at the shared model_caches() object rather than at a
  // cache of its own.
  EXPECT_EQ(second.caches, &model_caches());
}

}  // namespace
}  // namespace tavelo
