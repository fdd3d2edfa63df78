#include <cctype>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "constant/patterns.h"
#include "detector/detector.h"
#include "detector/internal/pipeline.h"
#include "fixture_models.h"
#include "gtest/gtest.h"
#include "ngram/ngram.h"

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
    internal::merge_sections(sections, indices);
    EXPECT_EQ(sections, c.expected);
  }
}

class MultipleLanguagesTest : public ::testing::Test {
 protected:
  MultipleLanguagesTest() {
    models_.add_trained_models();
    // Unique n-grams for the set rule of low-accuracy detectors; "ou" and
    // "ll" are found in more than one language's words, where the rule fails.
    const std::pair<Language, std::vector<std::string>> unique[] = {
        {kA, {"th", "ough"}},
        {kB, {"sch", "ei"}},
        {Language::kFrench, {"eau", "ou"}},
        {Language::kSpanish, {"ció", "ll"}},
        {Language::kItalian, {"gli", "zio"}},
    };
    for (const auto& [language, keys] : unique) {
      models_.set_ngram_set(language, NgramSetKind::kUnique, testing::build_fixture_set(keys));
    }
  }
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


// The sections with every decision made on its own: the whole text, each word
// of five or more characters among all languages, each token among the
// candidates. A call of detect_multiple_languages_of must give the same.
std::vector<DetectionResult> sections_deciding_everything(const LanguageDetector& detector,
                                                          const std::string& text) {
  std::vector<std::string_view> words;
  for (const PatternMatch match : word_regex().matches(text)) words.push_back(match.in(text));
  if (words.empty()) return {};
  LanguageSet candidates;
  if (const Language whole = detect_language_of(detector, text); whole != kNone) {
    candidates.insert(whole);
  }
  for (const std::string_view word : words) {
    if (count_chars(word) < 5) continue;
    const Language language = detect_language_among(detector, word, detector.languages);
    if (language != kNone) candidates.insert(language);
  }
  if (candidates.size() == 1) return {{0, text.size(), words.size(), *candidates.begin()}};
  std::vector<PatternMatch> tokens;
  for (const PatternMatch match : token_regex().matches(text)) tokens.push_back(match);
  return internal::sections_of_tokens(text.size(), tokens, [&](const PatternMatch& token) {
    return detect_language_among(detector, token.in(text), candidates);
  });
}

std::string upper_ascii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Mixed texts whose words and tokens come back in other cases and with other
// punctuation, so that most decisions are met again.
std::vector<std::string> mixed_texts_with_repeats() {
  const std::vector<testing::FixtureText>& corpus = testing::fixture_corpus();
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const testing::FixtureText& a = corpus[i];
    const testing::FixtureText& b = corpus[(i + 1) % corpus.size()];
    const testing::FixtureText& c = corpus[(i + 3) % corpus.size()];
    texts.push_back(a.lines[0] + " " + b.lines[0] + " " + upper_ascii(a.lines[0]) + " -- " +
                    c.lines[1] + "; " + b.lines[0] + " " + a.lines[1]);
  }
  texts.push_back("Garten garten GARTEN, Garten. garden Garden jardin JARDIN jardín giardino");
  texts.push_back("maison maison maison Haus Haus house house casa casa");
  // One word: the whole text is decided as the word.
  texts.push_back("Nachmittag");
  texts.push_back("  jardín!  ");
  return texts;
}

// The five languages of the fixture corpus, in language order.
const std::vector<Language>& five_languages() {
  static const std::vector<Language> five = {kA, kB, Language::kFrench, Language::kSpanish,
                                             Language::kItalian};
  return five;
}

LanguageDetector detector_over(ModelCaches& caches, std::span<const Language> languages,
                               bool low_accuracy = false, double distance = 0.0) {
  return new_language_detector(LanguageSet(languages.begin(), languages.end()), false,
                               low_accuracy, distance, caches);
}

TEST_F(MultipleLanguagesTest, SectionsEqualThoseOfDecidingEverything) {
  const LanguageDetector detectors[] = {
      detector_over(caches_, five_languages()),
      detector_over(caches_, five_languages(), false, 0.25),
      detector_over(caches_, five_languages(), true),
      detector_over(caches_, std::span(five_languages()).first(3)),
  };
  for (const LanguageDetector& detector : detectors) {
    for (const std::string& text : mixed_texts_with_repeats()) {
      EXPECT_EQ(detect_multiple_languages_of(detector, text),
                sections_deciding_everything(detector, text))
          << text;
    }
  }
}

// Every decision among candidates, read off a decision among all languages
// or made anew, equals the one the pipeline makes, for every candidate set.
TEST_F(MultipleLanguagesTest, DecisionsAmongCandidatesEqualThePipelines) {
  const std::vector<Language>& five = five_languages();
  // The words of the first two lines of each language, some 120: the
  // sanitizer builds run this too.
  std::set<std::string> words;
  for (const testing::FixtureText& text : testing::fixture_corpus()) {
    for (std::size_t row = 0; row < 2 && row < text.lines.size(); ++row) {
      for (const PatternMatch match : word_regex().matches(text.lines[row])) {
        words.insert(std::string(match.in(text.lines[row])));
      }
    }
  }
  // High accuracy without a least margin; low accuracy (the set rule) with one.
  for (const auto& [low_accuracy, distance] : {std::pair(false, 0.0), std::pair(true, 0.3)}) {
    const LanguageDetector detector = detector_over(caches_, five, low_accuracy, distance);
    for (unsigned mask = 0; mask < (1u << five.size()); ++mask) {
      LanguageSet candidates;
      for (std::size_t i = 0; i < five.size(); ++i) {
        if ((mask & (1u << i)) != 0) candidates.insert(five[i]);
      }
      if (candidates.size() < 2) continue;
      internal::SectionDecisions decisions(detector);
      for (const std::string& word : words) {
        decisions.among_all(word);
        const Language expected = detect_language_among(detector, word, candidates);
        // Twice: the second is remembered.
        for (int round = 0; round < 2; ++round) {
          ASSERT_EQ(decisions.among_candidates(word + ", ", candidates), expected)
              << word << " mask " << mask << " low " << low_accuracy;
        }
      }
    }
  }
}

// Two languages with the same model: every word underflows (ln p of -800 a
// letter) and both share the best sum, so the map order picks the language
// anew on each decision. Remembering must not freeze that choice.
TEST(SectionDecisions, DecisionsChosenByMapOrderAreMadeAfresh) {
  testing::FixtureModels models;
  for (const Language language : {kA, kB}) {
    models.set_probability(language, testing::build_fixture_map({{"a", -800.0}, {"b", -800.0}}));
  }
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(caches, {kA, kB});
  const LanguageSet both = {kA, kB};
  const auto outcomes = [](auto&& decide) {
    std::set<Language> seen;
    for (int round = 0; round < 64; ++round) seen.insert(decide());
    return seen;
  };
  const std::set<Language> either = {kA, kB};
  // The pipeline itself picks either language.
  ASSERT_EQ(outcomes([&] { return detect_language_among(detector, "ababa", both); }), either);
  internal::SectionDecisions decisions(detector);
  EXPECT_EQ(outcomes([&] { return decisions.among_all("ababa"); }), either);
  EXPECT_EQ(outcomes([&] { return decisions.among_candidates("Ababa. ", both); }), either);
}

// The same model with values that do not underflow: every decision is a tie
// of 0.5 and 0.5, none every time, so nothing is a candidate.
TEST(SectionDecisions, TiedValuesDecideNoneEveryTime) {
  testing::FixtureModels models;
  for (const Language language : {kA, kB}) {
    models.set_probability(language, testing::build_fixture_map({{"a", -1.0}, {"b", -2.0}}));
  }
  ModelCaches caches(models.openers());
  const LanguageDetector detector = testing::fixture_detector(caches, {kA, kB});
  const std::string text = "ababa Ababa, ABABA abba ababa.";
  EXPECT_EQ(detect_language_among(detector, "ababa", detector.languages), kNone);
  internal::SectionDecisions decisions(detector);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(decisions.among_all("ababa"), kNone);
    EXPECT_EQ(decisions.among_candidates("ABABA ", detector.languages), kNone);
  }
  EXPECT_TRUE(detect_multiple_languages_of(detector, text).empty());
}

}  // namespace
}  // namespace tavelo
