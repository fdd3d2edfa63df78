// The steps of the detection pipeline, shared by the files of src/detector
// and exposed to its tests. Nothing outside src/detector includes this.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "constant/patterns.h"
#include "detector/detector.h"
#include "detector/model_cache.h"
#include "constant/words.h"

namespace tavelo::internal {

// Sorts by value descending, ties by language ascending.
void order_confidence_pairs(std::vector<ConfidencePair>& values);

// The pipeline over the set `languages` chosen from (the detector's own for
// compute_language_confidence_values, a given one for detect_language_among).
std::vector<ConfidencePair> compute_confidence_values_among(const LanguageDetector& detector,
                                                            std::string_view text,
                                                            const LanguageSet& languages);

// The decision on a values list: the first language, or none when there are no
// values, the only value is 0, or the best beats the second by less than the
// machine epsilon or the minimum relative distance.
Language decide_language(const std::vector<ConfidencePair>& values,
                         double minimum_relative_distance) noexcept;

// Rule of unique and most common n-grams (low-accuracy or single-language
// detectors): the one language whose set models hold n-grams of the words.
Language detect_language_from_ngram_sets(const LanguageDetector& detector, const Words& words);

// Vote of the words by single-language scripts and unique letters. May name
// Japanese outside `languages` (a word counting both Chinese and Japanese).
Language vote_language_by_scripts(const LanguageDetector& detector,
                                  std::span<const std::string_view> words,
                                  const LanguageSet& languages);

// Candidate filter by dominant script and special letters.
LanguageSet narrow_candidate_languages(std::span<const std::string_view> words,
                                       const LanguageSet& languages);

LanguageSet filter_languages_by_alphabet(const LanguageSet& languages, Alphabet alphabet);

// Counts of a language tally, indexed by language value.
using LanguageCounts = std::array<std::uint64_t, kLanguageCount>;

// The languages whose count, as a double, is at least `threshold`.
LanguageSet languages_with_count_at_least(const LanguageCounts& counts, double threshold);

// The decisions of one sections call, each made once per distinct word list.
//
// A decision among a set depends only on the words the pipeline sees in its
// text (trimmed, lower-cased, cut by the word pattern) and on the set, so
// "Haus," and "haus " are decided once per set. A token whose words were
// decided among all of the detector's languages is not scored again among the
// candidates when that decision shows what the candidates would give (see
// sections.cc). Results that a hash map's order may have chosen (every
// candidate underflowed and several share the best sum) are never remembered:
// each such decision is made afresh, as an unremembered one would be.
//
// Scratch of one call on one thread; it refers to the detector, which must
// outlive it.
class SectionDecisions {
 public:
  explicit SectionDecisions(const LanguageDetector& detector) : detector_(detector) {}
  SectionDecisions(const SectionDecisions&) = delete;
  SectionDecisions& operator=(const SectionDecisions&) = delete;

  // detect_language_among(detector, text, detector.languages).
  Language among_all(std::string_view text);
  // detect_language_among(detector, text, candidates) for a subset of the
  // detector's languages; the same set, unchanged, on every call.
  Language among_candidates(std::string_view text, const LanguageSet& candidates);

 private:
  // How the pipeline reached a decision.
  enum class Way : std::uint8_t {
    kScored,      // no rule settled: scoring, or nothing to score
    kSetRule,     // the n-gram set rule settled
    kOtherRule,   // the vote or the candidate filter settled
    kMapOrder,    // scoring, but the map order may have picked the language
  };
  // A decision, with the margin of its best value over the second.
  struct Decision {
    Language language;
    double margin;
    Way way;
  };

  // Extracts the words of `text` into words_ and their key into key_.
  void read_words(std::string_view text);
  // The pipeline's decision on `text` (whose words are in words_) among
  // `languages`.
  Decision decide(std::string_view text, const LanguageSet& languages);
  // The decision among the candidates as read off the one among all; false
  // when it cannot be.
  bool derive(const Decision& among_all, const LanguageSet& candidates, Language& language);

  const LanguageDetector& detector_;
  Words words_;
  std::string key_;
  HashMap<std::string, Decision> among_all_;
  HashMap<std::string, Language> among_candidates_;
};

// Merges the sections at `indices` into their neighbours, from the highest
// position down: section i > 0 into section i - 1, section 0 into section 1.
// Stops merging when one section is left. `indices` is reordered.
void merge_sections(std::vector<DetectionResult>& sections, std::vector<std::size_t>& indices);

// Cuts a text of `text_size` bytes into sections by its tokens, each decided
// by `decide`, and merges them (one-token sections, then neighbours of one
// language). Empty when no token gets a language.
std::vector<DetectionResult> sections_of_tokens(
    std::size_t text_size, std::span<const PatternMatch> tokens,
    const std::function<Language(const PatternMatch&)>& decide);

}  // namespace tavelo::internal
