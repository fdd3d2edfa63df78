// Sections of mixed-language text.
//
// The candidates are the language of the whole text and those of its words of
// five or more characters. With one candidate the whole text is one section;
// otherwise every token is decided among the candidates, runs of one language
// form sections (tokens without a language join the section they follow, or
// the first one), and sections of one token, then neighbours of the same
// language, are merged.
#include <algorithm>

#include "constant/patterns.h"
#include "detector/internal/pipeline.h"
#include "ngram/ngram.h"

namespace tavelo {
namespace {

// Words of this many characters or more are decided on their own.
constexpr std::size_t kCandidateWordChars = 5;

}  // namespace

namespace internal {

std::vector<DetectionResult> sections_of_tokens(
    std::size_t text_size, std::span<const PatternMatch> tokens,
    const std::function<Language(const PatternMatch&)>& decide) {
  std::vector<DetectionResult> sections;
  Language current = kNoLanguage;
  std::uint64_t start = 0;
  std::uint64_t previous_end = 0;
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Language language = decide(tokens[i]);
    if (language != kNoLanguage) {
      if (current == kNoLanguage) {
        // Leading tokens without a language belong to the first section.
        current = language;
      } else if (language != current) {
        // Text between two tokens goes to the section that follows.
        sections.push_back({start, previous_end, count, current});
        start = previous_end;
        count = 0;
        current = language;
      }
    }
    ++count;
    previous_end = tokens[i].end;
    if (i + 1 == tokens.size() && current != kNoLanguage) {
      sections.push_back({start, text_size, count, current});
    }
  }

  if (sections.size() >= 2) {
    std::vector<std::size_t> indices;
    for (std::size_t k = 0; k < sections.size(); ++k) {
      if (sections[k].word_count == 1) indices.push_back(k);
    }
    merge_sections(sections, indices);
    if (sections.size() >= 2) {
      indices.clear();
      for (std::size_t k = 1; k < sections.size(); ++k) {
        if (sections[k - 1].language == sections[k].language) indices.push_back(k);
      }
      merge_sections(sections, indices);
    }
  }
  return sections;
}

}  // namespace internal

void merge_sections(std::vector<DetectionResult>& sections, std::vector<std::size_t>& indices) {
  if (sections.size() < 2) return;
  std::sort(indices.begin(), indices.end());
  std::reverse(indices.begin(), indices.end());
  for (const std::size_t i : indices) {
    if (i >= sections.size()) continue;  // no such section: nothing to merge
    if (i > 0) {
      DetectionResult& previous = sections[i - 1];
      previous.end_index = sections[i].end_index;
      previous.word_count += sections[i].word_count;
    } else {
      DetectionResult& next = sections[1];
      next.start_index = sections[0].start_index;
      next.word_count += sections[0].word_count;
    }
    sections.erase(sections.begin() + static_cast<std::ptrdiff_t>(i));
    if (sections.size() == 1) break;
  }
}

std::vector<DetectionResult> detect_multiple_languages_of(const LanguageDetector& detector,
                                                          std::string_view text) {
  std::vector<DetectionResult> sections;
  if (text.empty()) return sections;

  std::vector<std::string_view> words;
  for (const PatternMatch match : word_regex().matches(text)) words.push_back(match.in(text));
  if (words.empty()) return sections;

  LanguageSet candidates;
  const Language whole = detect_language_of(detector, text);
  if (whole != kNoLanguage) candidates.insert(whole);
  for (const std::string_view word : words) {
    if (count_chars(word) < kCandidateWordChars) continue;
    const Language language = detect_language_among(detector, word, detector.languages);
    if (language != kNoLanguage) candidates.insert(language);
  }

  if (candidates.size() == 1) {
    sections.push_back({0, text.size(), words.size(), *candidates.begin()});
    return sections;
  }
  // Without candidates no token can get a language.
  if (candidates.empty()) return sections;

  std::vector<PatternMatch> tokens;
  for (const PatternMatch match : token_regex().matches(text)) tokens.push_back(match);
  return internal::sections_of_tokens(text.size(), tokens, [&](const PatternMatch& token) {
    return detect_language_among(detector, token.in(text), candidates);
  });
}

}  // namespace tavelo
