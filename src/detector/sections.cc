// Sections of mixed-language text.
//
// The candidates are the language of the whole text and those of its words of
// five or more characters. With one candidate the whole text is one section;
// otherwise every token is decided among the candidates, runs of one language
// form sections (tokens without a language join the section they follow, or
// the first one), and sections of one token, then neighbours of the same
// language, are merged.
//
// Cost: a decision is a whole pipeline run, and a text repeats its words and
// tokens; each distinct word list is decided once per set chosen from, and
// most tokens' decisions among the candidates are read off their words'
// decisions among all languages (SectionDecisions), with the same results.
#include <algorithm>
#include <limits>
#include <string>

#include "constant/patterns.h"
#include "detector/internal/pipeline.h"
#include "ngram/ngram.h"

namespace tavelo {
namespace {

// Words of this many characters or more are decided on their own.
constexpr std::size_t kCandidateWordChars = 5;

// True when the values hold one 1.0 and zeros: a rule settled, or scoring left
// one language. Scoring may then have taken its last resort, where every
// candidate underflowed and the best sum at the shortest length won; among
// equal best sums the map's order picks, which differs from call to call.
bool settled_or_single(const std::vector<ConfidencePair>& values) noexcept {
  return !values.empty() && values[0].value == 1.0 &&
         (values.size() == 1 || values[1].value == 0.0);
}

// How far a margin must clear the decision's threshold for the derivation
// below to hold whatever the rounding: each value lies within some 1e-14 of
// its exact quotient.
constexpr double kMarginSlack = 1e-9;

}  // namespace

namespace internal {

void SectionDecisions::read_words(std::string_view text) {
  extract_words(text, words_);
  key_.clear();
  // Words hold letters only, so a NUL after each keeps the key unambiguous.
  for (const std::string_view word : words_) {
    key_.append(word);
    key_.push_back('\0');
  }
}

SectionDecisions::Decision SectionDecisions::decide(std::string_view text,
                                                    const LanguageSet& languages) {
  const std::vector<ConfidencePair> values =
      compute_confidence_values_among(detector_, text, languages);
  Decision decision = {decide_language(values, detector_.minimum_relative_distance),
                       values.size() >= 2 ? values[0].value - values[1].value : 0.0,
                       Way::kScored};
  if (settled_or_single(values)) {
    // The rules again, in the pipeline's order, to learn which way it went.
    if ((detector_.low_accuracy_mode || detector_.single_language_mode) &&
        detect_language_from_ngram_sets(detector_, words_) != kNoLanguage) {
      decision.way = Way::kSetRule;
    } else if (vote_language_by_scripts(detector_, words_.list, languages) != kNoLanguage ||
               narrow_candidate_languages(words_.list, languages).size() == 1) {
      decision.way = Way::kOtherRule;
    } else {
      decision.way = Way::kMapOrder;
    }
  }
  return decision;
}

Language SectionDecisions::among_all(std::string_view text) {
  read_words(text);
  if (const auto it = among_all_.find(key_); it != among_all_.end()) return it->second.language;
  const Decision decision = decide(text, detector_.languages);
  if (decision.way != Way::kMapOrder) among_all_.emplace(key_, decision);
  return decision.language;
}

// The pipeline among a set S runs the n-gram set rule (low-accuracy and
// single-language detectors; the same for every S), the vote among S, the
// candidate filter, then scores the filter's candidates F(S). Among
// candidates C, a subset of the detector's languages D:
// - a decision among D settled by the set rule on L settles among C on L too,
//   which is the decision when C holds L and gives none otherwise;
// - a decision among D that scoring made names a language L only with F(D)
//   of two or more holding L, and the vote among D gave nothing. When C holds
//   L, the filter leaves F(C), a subset of F(D) holding L. If the vote among C
//   gives nothing too, the candidates of F(C) are scored exactly as in F(D)
//   (a candidate's sums, and their division by the unigrams it knows, depend
//   on the words and the candidate alone), and their values are those among
//   D scaled by T(D) / T(C) >= 1, the ratio of the two totals. L stays first,
//   and its margin over the best of the rest can only grow, since that best
//   is at most the second among D. So L is the decision among C whenever its
//   margin among D clears the threshold by more than the rounding of the
//   values can take back.
bool SectionDecisions::derive(const Decision& among_all, const LanguageSet& candidates,
                              Language& language) {
  if (among_all.way == Way::kSetRule) {
    language = candidates.contains(among_all.language) ? among_all.language : kNoLanguage;
    return true;
  }
  if (among_all.way != Way::kScored || among_all.language == kNoLanguage ||
      !candidates.contains(among_all.language)) {
    return false;
  }
  const double threshold = std::max(std::numeric_limits<double>::epsilon(),
                                    detector_.minimum_relative_distance);
  if (!(among_all.margin >= threshold + kMarginSlack)) return false;
  if (vote_language_by_scripts(detector_, words_.list, candidates) != kNoLanguage) return false;
  language = among_all.language;
  return true;
}

Language SectionDecisions::among_candidates(std::string_view text,
                                            const LanguageSet& candidates) {
  read_words(text);
  if (const auto it = among_candidates_.find(key_); it != among_candidates_.end()) {
    return it->second;
  }
  Language language = kNoLanguage;
  if (const auto it = among_all_.find(key_);
      it != among_all_.end() && derive(it->second, candidates, language)) {
    among_candidates_.emplace(key_, language);
    return language;
  }
  const Decision decision = decide(text, candidates);
  if (decision.way != Way::kMapOrder) among_candidates_.emplace(key_, decision.language);
  return decision.language;
}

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

}  // namespace internal

std::vector<DetectionResult> detect_multiple_languages_of(const LanguageDetector& detector,
                                                          std::string_view text) {
  std::vector<DetectionResult> sections;
  if (text.empty()) return sections;

  std::vector<std::string_view> words;
  for (const PatternMatch match : word_regex().matches(text)) words.push_back(match.in(text));
  if (words.empty()) return sections;

  internal::SectionDecisions decisions(detector);
  LanguageSet candidates;
  // A text of one word is decided as that word would be.
  const Language whole =
      words.size() == 1 ? decisions.among_all(text) : detect_language_of(detector, text);
  if (whole != kNoLanguage) candidates.insert(whole);
  for (const std::string_view word : words) {
    if (count_chars(word) < kCandidateWordChars) continue;
    const Language language = decisions.among_all(word);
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
    return decisions.among_candidates(token.in(text), candidates);
  });
}

}  // namespace tavelo
