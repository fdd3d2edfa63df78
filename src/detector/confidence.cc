// Confidence values: rules first, then n-gram scoring of the candidates.
//
// Scoring looks up the text's distinct n-grams, with the prefixes their
// back-off needs, in byte order in all candidates' models at once: each
// lookup resumes at the prefix it shares with the one before, and an n-gram
// backs off to the answer of its prefix, looked up just before. Nothing is
// allocated per lookup. The models are views copied out of the cache under
// its shard read lock and walked without it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/stop.h"
#include "detector/internal/pipeline.h"
#include "ngram/ngram.h"

namespace tavelo::internal {
namespace {

// Texts whose words total this many characters or more are scored with
// trigrams alone: longer n-grams add little there and cost most.
constexpr std::size_t kLongTextChars = 120;
// Low-accuracy mode scores trigrams only, so shorter texts score nothing.
constexpr std::size_t kTrigram = 3;

using SumMap = HashMap<Language, double>;
using UnigramCounts = HashMap<Language, std::uint64_t>;

// Settles on `language`: the values, all 0.0, get 1.0 for `language` when the
// list has it, and are put in the confidence order without a sort: that
// language first, then every other in language order. With kNoLanguage (or a
// language the list lacks) that is the order of a list of zeros.
void settle_on(std::vector<ConfidencePair>& values, Language language) {
  bool member[kLanguageCount] = {};
  for (const ConfidencePair& pair : values) member[language_value(pair.language)] = true;
  values.clear();
  if (language != kNoLanguage && member[language_value(language)]) {
    values.push_back({language, 1.0});
    member[language_value(language)] = false;
  }
  for (int i = 0; i < kLanguageCount; ++i) {
    if (member[i]) values.push_back({language_at(i), 0.0});
  }
}

// The candidates' probability models, in candidate order (those without one
// left out). The views outlive the cache entries they are copied from, so they
// stay readable without the cache's lock even when another thread unloads the
// models meanwhile.
void candidate_models(const LanguageDetector& detector, const LanguageSet& candidates,
                      std::vector<Language>& languages, std::vector<fst::Fst>& models) {
  languages.reserve(candidates.size());
  models.reserve(candidates.size());
  for (const Language candidate : candidates) {
    read_probability_model(*detector.caches, candidate, [&](const fst::Map& model) {
      languages.push_back(candidate);
      models.push_back(model.raw());
    });
  }
}

// Sums, for each candidate and each length of `lengths` (ascending), ln p of
// the n-grams of that length backed off to their longest known prefix, and
// enters the negative sums into sum_maps (one map per length). `keys` are
// distinct n-grams in byte order that hold every prefix of each of their
// n-grams; sums are wanted of the keys whose length is in `lengths`.
//
// In byte order a key's prefixes come before it with nothing of their own
// length in between. So one exact lookup per key suffices: the longest known
// prefix of g is g itself when the model knows it, else that of g without its
// last character, which was met just before. A multi-cursor looks each key up
// in every candidate's model at once, mostly one step beyond the key before,
// and the candidates' memory waits overlap. Each candidate's sums still add
// its values in key order, as one walk per candidate would.
//
// With `unigram_counts`, the number of single characters each candidate's
// model knows is entered too.
void sum_backed_off_ngrams(const LanguageDetector& detector, std::span<const NgramSlice> keys,
                           std::span<const std::size_t> lengths, const LanguageSet& candidates,
                           std::vector<SumMap>& sum_maps, UnigramCounts* unigram_counts) {
  sum_maps.resize(lengths.size());
  if (keys.empty()) return;
  std::vector<Language> languages;
  std::vector<fst::Fst> models;
  candidate_models(detector, candidates, languages, models);
  // Per length: which entry of `lengths` it is, or -1 when not summed.
  int summed[kMaxNgramLength + 1];
  std::fill(std::begin(summed), std::end(summed), -1);
  for (std::size_t i = 0; i < lengths.size(); ++i) summed[lengths[i]] = static_cast<int>(i);

  struct Lane {
    double totals[kMaxNgramLength] = {};
    std::uint64_t known_unigrams = 0;
    // known[c]: ln p of the longest known prefix of the current key's first
    // c characters; known[0] is none.
    std::optional<double> known[kMaxNgramLength + 1];
  };
  std::vector<Lane> lanes(models.size());
  fst::MultiCursor cursor(models);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const NgramSlice& gram = keys[k];
    cursor.get(gram.text(), k + 1 < keys.size() ? keys[k + 1].text() : std::string_view());
    const std::size_t c = gram.char_count();
    const int slot = summed[c];
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
      Lane& l = lanes[lane];
      l.known[c] = cursor.found(lane)
                       ? std::optional<double>(log_probability_from_bits(cursor.value(lane)))
                       : l.known[c - 1];
      if (!l.known[c]) continue;
      if (slot >= 0) l.totals[slot] += *l.known[c];
      if (c == 1) ++l.known_unigrams;
    }
  }
  for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
    const Lane& l = lanes[lane];
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      if (l.totals[i] < 0.0) sum_maps[i].emplace(languages[lane], l.totals[i]);
    }
    if (unigram_counts != nullptr && l.known_unigrams > 0) {
      unigram_counts->emplace(languages[lane], l.known_unigrams);
    }
  }
}

HashMap<Language, double> combine_length_probabilities(
    const std::vector<SumMap>& sum_maps, const std::optional<UnigramCounts>& unigram_counts,
    const LanguageSet& candidates) {
  HashMap<Language, double> combined;
  for (const Language candidate : candidates) {
    double sum = -0.0;
    for (const SumMap& sums : sum_maps) {
      const auto it = sums.find(candidate);
      sum += it == sums.end() ? 0.0 : it->second;
    }
    if (unigram_counts && !unigram_counts->empty()) {
      const auto it = unigram_counts->find(candidate);
      if (it != unigram_counts->end()) sum /= static_cast<double>(it->second);
    }
    if (sum != 0.0) combined.emplace(candidate, std::exp(sum));
  }
  return combined;
}

void normalize_confidence_values(std::vector<ConfidencePair>& values,
                                 const std::vector<SumMap>& sum_maps,
                                 const HashMap<Language, double>& combined) {
  // The total is added up in language order, not in the map's order, which
  // differs from map to map: the same text then gets the same bits every time.
  std::optional<double> by_language[kLanguageCount];
  for (const auto& [language, value] : combined) by_language[language_value(language)] = value;
  double total = -0.0;
  for (const std::optional<double>& value : by_language) {
    if (value) total += *value;
  }
  if (total != 0.0) {
    for (const auto& [language, value] : combined) {
      for (ConfidencePair& pair : values) {
        if (pair.language == language) {
          pair.value = value / total;
          break;
        }
      }
    }
  } else {
    // Every exponential underflowed (long texts): the best sum at the
    // shortest scored length wins outright.
    if (sum_maps.empty() || sum_maps.front().empty()) stop_unwrap_none();
    const SumMap& first = sum_maps.front();
    auto best = first.begin();
    for (auto it = first.begin(); it != first.end(); ++it) {
      // Among equal greatest sums the last one met wins.
      if (std::strong_order(it->second, best->second) >= 0) best = it;
    }
    for (ConfidencePair& pair : values) {
      if (pair.language == best->first) {
        pair.value = 1.0;
        break;
      }
    }
  }
  order_confidence_pairs(values);
}

}  // namespace

void order_confidence_pairs(std::vector<ConfidencePair>& values) {
  std::sort(values.begin(), values.end(), [](const ConfidencePair& a, const ConfidencePair& b) {
    if (a.value != b.value) return a.value > b.value;
    return a.language < b.language;
  });
}

std::vector<ConfidencePair> compute_confidence_values_among(const LanguageDetector& detector,
                                                            std::string_view text,
                                                            const LanguageSet& languages) {
  std::vector<ConfidencePair> values;
  values.reserve(languages.size());
  for (const Language language : languages) values.push_back({language, 0.0});

  Words words;
  extract_words(text, words);
  if (words.empty()) return values;

  if (detector.low_accuracy_mode || detector.single_language_mode) {
    const Language language = detect_language_from_ngram_sets(detector, words);
    if (language != kNoLanguage) {
      settle_on(values, language);
      return values;
    }
  }
  const Language voted = vote_language_by_scripts(detector, words.list, languages);
  if (voted != kNoLanguage) {
    settle_on(values, voted);
    return values;
  }
  if (detector.single_language_mode) return values;

  const LanguageSet candidates = narrow_candidate_languages(words.list, languages);
  if (candidates.size() == 1) {
    settle_on(values, *candidates.begin());
    return values;
  }

  std::size_t char_total = 0;
  for (const std::string_view word : words) char_total += count_chars(word);

  std::size_t lengths[kMaxNgramLength];
  std::size_t length_count = 0;
  if (detector.low_accuracy_mode) {
    if (char_total < kTrigram) {
      settle_on(values, kNoLanguage);  // all 0.0
      return values;
    }
    lengths[length_count++] = kTrigram;
  } else if (char_total < kLongTextChars) {
    for (std::size_t n = 1; n <= kMaxNgramLength; ++n) {
      if (n <= char_total) lengths[length_count++] = n;
    }
  } else {
    lengths[length_count++] = kTrigram;
  }

  std::vector<SumMap> sum_maps;
  std::optional<UnigramCounts> unigram_counts;
  std::vector<NgramSlice> keys;
  if (lengths[0] == 1) {
    // Lengths 1 to length_count: the n-grams of every length hold their own
    // prefixes.
    sorted_ngrams_up_to(words.list, length_count, keys);
    sum_backed_off_ngrams(detector, keys, std::span(lengths, length_count), candidates, sum_maps,
                          &unigram_counts.emplace());
  } else {
    // Trigrams alone: their prefixes are keys too, for the back-off.
    sorted_ngrams_with_prefixes(words.list, lengths[0], keys);
    sum_backed_off_ngrams(detector, keys, std::span(lengths, length_count), candidates, sum_maps,
                          nullptr);
  }

  const HashMap<Language, double> combined =
      combine_length_probabilities(sum_maps, unigram_counts, candidates);
  if (combined.empty()) {
    settle_on(values, kNoLanguage);  // all 0.0
    return values;
  }
  normalize_confidence_values(values, sum_maps, combined);
  return values;
}

}  // namespace tavelo::internal

namespace tavelo {

std::vector<ConfidencePair> compute_language_confidence_values(const LanguageDetector& detector,
                                                               std::string_view text) {
  return internal::compute_confidence_values_among(detector, text, detector.languages);
}

double compute_language_confidence(const LanguageDetector& detector, std::string_view text,
                                   Language language) {
  for (const ConfidencePair& pair : compute_language_confidence_values(detector, text)) {
    if (pair.language == language) return pair.value;
  }
  return 0.0;
}

}  // namespace tavelo
