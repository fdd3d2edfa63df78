// Odd input never fails and always gives well-formed results.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "detector/detector.h"
#include "fixture_models.h"
#include "gtest/gtest.h"

namespace tavelo {
namespace {

// Built once and shared by both tests: blanks, digits, punctuation, embedded NUL bytes, emoji
// sequences, bare combining marks, bidirectional controls, many scripts, letters with special case
// mappings, the highest scalar value, a 5000-letter run and a long leading blank run.
const std::vector<std::string>& odd_texts() {
  // Strings with NUL bytes are built with an explicit length, since a plain literal would end at
  // the first NUL.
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

// One pair per detector language is required even when nothing is decided. Each value must lie in
// [0, 1], and the sum must be either exactly 0 or 1 within 1e-9.
void check_values(const std::vector<ConfidencePair>& values, std::size_t count,
                  const std::string& text) {
  // ASSERT returns only from this helper, so the calling loop goes on with the next text.
  ASSERT_EQ(values.size(), count) << text;
  double sum = 0.0;
  for (const ConfidencePair& pair : values) {
    EXPECT_GE(pair.value, 0.0) << text;
    EXPECT_LE(pair.value, 1.0) << text;
    sum += pair.value;
  }
  // Either nothing was decided or the values are a distribution.
  EXPECT_TRUE(sum == 0.0 || std::abs(sum - 1.0) < 1e-9) << text << ": " << sum;
}

// The sections must cover the text's bytes from 0 to its size, each starting where the previous
// one ends. An empty list is accepted.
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

// The four detectors use all languages, all languages in low-accuracy mode with distance 0.5,
// German alone, and English with Japanese.
TEST(OddInput, NeverFailsInAnyMode) {
  testing::FixtureModels models;
  models.add_trained_models();
  // A German unique set containing "sch" gives the n-gram set rule something to match.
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
      // Japanese is accepted from any detector, because the word vote can name it for words mixing
      // kana and Chinese characters, even outside the chosen set.
      EXPECT_TRUE(language == kNoLanguage || detector.languages.contains(language) ||
                  language == Language::kJapanese)
          << text;
      check_sections(detect_multiple_languages_of(detector, text), text);
    }
    // For the parallel batch only the result count is checked.
    const auto all = detect_multiple_languages_in_parallel_of(detector, odd_texts());
    ASSERT_EQ(all.size(), odd_texts().size());
  }
}

// Encodes one scalar value as UTF-8 in 1 to 4 bytes by range. For example, U+00E9 gives 0xC0 |
// (0xE9 >> 6) = 0xC3, then 0x80 | (0xE9 & 0x3F) = 0xA9. Callers pass no surrogates and nothing
// above 0x10FFFF.
void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// Random texts mixing letters of the fixture languages, other scripts,
// marks, digits, punctuation, spaces and any scalar value.
TEST(OddInput, RandomTextsGiveWellFormedResults) {
  testing::FixtureModels models;
  models.add_trained_models();
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(
      caches, {Language::kEnglish, Language::kGerman, Language::kFrench, Language::kSpanish,
               Language::kItalian, Language::kRussian, Language::kJapanese});
  // Held as UTF-32, so one random index picks a whole character.
  const std::u32string pieces =
      U"abcdefghijklmnopqrstuvwxyzäöüßéèçñíóúàìòùABCDÄÖÜ  \t\n.,;!?'-0123456789"
      U"абвгдежзийклмнопрстуфхцчшщъыьэюяαβγδεあいうカキク中文語한국\u0301\u0308\u200d";
  // A fixed seed gives the same 300 texts on every run, so a failure repeats.
  std::mt19937 rng(20261212);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // Lengths run from 0 to 79 characters, so empty texts occur.
    const std::size_t length = rng() % 80;
    for (std::size_t i = 0; i < length; ++i) {
      char32_t ch = pieces[rng() % pieces.size()];
      // About one character in sixteen is replaced by a random value below 0x110000.
      if (rng() % 16 == 0) {
        ch = static_cast<char32_t>(rng() % 0x110000);
        if (ch >= 0xD800 && ch < 0xE000) ch = 0xFFFD;  // no surrogates in UTF-8
      }
      append_utf8(text, ch);
    }
    check_values(compute_language_confidence_values(detector, text), detector.languages.size(),
                 text);
    check_sections(detect_multiple_languages_of(detector, text), text);
  }
}

}  // namespace
}  // namespace tavelo
