// Odd input never fails and always gives well-formed results.
#include <string>
#include <vector>

#include "detector/detector.h"
#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

const std::vector<std::string>& odd_texts() {
  static const std::vector<std::string> texts = {
      "",
      " ",
      "\t\n\r\v\f \u00a0\u2003\u3000",
      "0123456789",
      "٣٤٥ ४५६ ௧௨",  // digits of other scripts
      "!?.,;:-_()[]{}<>\"'/\\|@#$%^&*+=~`",
      std::string("a\0b\0", 4),
      std::string(1, '\0'),
      "\xF0\x9F\x98\x80\xF0\x9F\x91\x8D\xF0\x9F\x8F\xB3\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x8C\x88",
      "\u0301\u0308\u0327 \u0301a",  // combining marks without a base
      "hello \u05e9\u05dc\u05d5\u05dd world \u0645\u0631\u062d\u0628\u0627",  // RTL among Latin
      "\u202e\u202dtext\u200f\u200e\u200b\ufeff",
      "Ἀθῆναι Αθήνα",
      "Москва Київ Беларусь",
      "हिन्दी मराठी",
      "ঢাকা ગુજરાતી ਪੰਜਾਬੀ தமிழ் తెలుగు ไทย ქართული Հայերեն",
      "中文 日本語 カタカナ ひらがな 한국어",
      "コーヒー ー",
      "İSTANBUL ΣΊΣΥΦΟΣ ǅ ß ẞ",
      "\U0010FFFF\U000E0001\uFFFD",
      std::string(5000, 'a'),
      std::string(300, ' ') + "abc",
  };
  return texts;
}

void check_values(const std::vector<ConfidencePair>& values, std::size_t count,
                  const std::string& text) {
  ASSERT_EQ(values.size(), count) << text;
  for (const ConfidencePair& pair : values) {
    EXPECT_GE(pair.value, 0.0) << text;
    EXPECT_LE(pair.value, 1.0) << text;
  }
}

void check_sections(const std::vector<DetectionResult>& sections, const std::string& text) {
  if (sections.empty()) return;
  EXPECT_EQ(sections.front().start_index, 0u) << text;
  EXPECT_EQ(sections.back().end_index, text.size()) << text;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    EXPECT_NE(sections[i].language, kNoLanguage) << text;
    if (i > 0) {
      EXPECT_EQ(sections[i - 1].end_index, sections[i].start_index) << text;
    }
  }
}

TEST(OddInput, NeverFailsInAnyMode) {
  testing::FixtureModels models;
  models.add_trained_models();
  models.set_ngram_set(Language::kGerman, NgramSetKind::kUnique,
                       testing::build_fixture_set({"sch"}));
  ModelCaches caches(models.openers());
  const LanguageDetector detectors[] = {
      new_language_detector(all_languages(), false, false, 0.0, caches),
      new_language_detector(all_languages(), false, true, 0.5, caches),
      testing::fixture_detector(caches, {Language::kGerman}),
      testing::fixture_detector(caches, {Language::kEnglish, Language::kJapanese}),
  };
  for (const LanguageDetector& detector : detectors) {
    for (const std::string& text : odd_texts()) {
      check_values(compute_language_confidence_values(detector, text), detector.languages.size(),
                   text);
      const Language language = detect_language_of(detector, text);
      EXPECT_TRUE(language == kNoLanguage || detector.languages.contains(language) ||
                  language == Language::kJapanese)
          << text;
      check_sections(detect_multiple_languages_of(detector, text), text);
    }
    const auto all = detect_multiple_languages_in_parallel_of(detector, odd_texts());
    ASSERT_EQ(all.size(), odd_texts().size());
  }
}

}  // namespace
}  // namespace tavelo
