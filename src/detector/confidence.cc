// Confidence values: rules first, then n-gram scoring of the candidates.
//
// Scoring looks up, for each candidate and each n-gram length, the text's
// distinct n-grams in byte order with a cursor over the candidate's model:
// each lookup resumes at the prefix it shares with the one before, and the
// back-off list of an n-gram (the n-gram, then ever shorter prefixes) is
// walked as the same key cut short, which needs no further steps. Nothing is
// allocated per lookup. The candidate's shard read lock is held for the
// lookups of one length.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/stop.h"
#include "constant/patterns.h"
#include "constant/unicode_text.h"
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

void settle_on(std::vector<ConfidencePair>& values, Language language) {
  for (ConfidencePair& pair : values) {
    if (pair.language == language) {
      pair.value = 1.0;
      break;
    }
  }
  order_confidence_pairs(values);
}

// Sums, for each candidate, ln p of every n-gram backed off to its longest
// known prefix; enters only negative sums. `ngrams` are the distinct
// n-grams of one length in byte order: a cursor then resumes each walk at the
// prefix shared with the previous key, and each back-off step (the same key
// one character shorter) costs no step at all.
SumMap sum_ngram_probabilities(const LanguageDetector& detector,
                               std::span<const NgramSlice> ngrams,
                               const LanguageSet& candidates) {
  SumMap sums;
  if (ngrams.empty()) return sums;
  for (const Language candidate : candidates) {
    double total = 0.0;
    const bool present = read_probability_model(
        *detector.caches, candidate, [&](const fst::Map& model) {
          fst::Cursor cursor(model.raw());
          for (const NgramSlice& gram : ngrams) {
            for (NgramSlice prefix = gram; !prefix.empty(); prefix = prefix.without_last_char()) {
              if (const std::optional<std::uint64_t> bits = cursor.get(prefix.text())) {
                total += log_probability_from_bits(*bits);
                break;
              }
            }
          }
        });
    if (!present) continue;
    if (total < 0.0) sums.emplace(candidate, total);
  }
  return sums;
}

// The candidates' probability models, in candidate order (those without one
// left out). The views outlive the cache entries they are copied from, so they
// stay readable without the cache's lock even when another thread unloads the
// models meanwhile.
std::vector<std::pair<Language, fst::Map>> candidate_models(const LanguageDetector& detector,
                                                            const LanguageSet& candidates) {
  std::vector<std::pair<Language, fst::Map>> models;
  models.reserve(candidates.size());
  for (const Language candidate : candidates) {
    read_probability_model(*detector.caches, candidate,
                           [&](const fst::Map& model) { models.emplace_back(candidate, model); });
  }
  return models;
}

// The same for the lengths 1 to `length_count` at once. Every n-gram's
// prefixes are then n-grams of the shorter lengths (windows at the same
// position), and in byte order a key's prefixes come before it with nothing of
// their own length in between. So one exact lookup per n-gram suffices: the
// longest known prefix of g is g itself when the model knows it, else that of
// g without its last character, which was met just before. In this order the
// cursor's walk for an n-gram is mostly one step beyond the previous key.
//
// The walks wait mostly on memory (each step lands on a state far from the
// last one), so `kLanes` candidates are walked side by side, n-gram by n-gram:
// their independent reads then overlap. Each candidate's sums still add its
// values in n-gram order.
void sum_prefix_closed_lengths(const LanguageDetector& detector,
                               std::span<const NgramSlice> ngrams, std::size_t length_count,
                               const LanguageSet& candidates, std::vector<SumMap>& sum_maps,
                               UnigramCounts& unigram_counts) {
  constexpr std::size_t kLanes = 8;
  struct Lane {
    explicit Lane(const fst::Map& model) noexcept : cursor(model.raw()) {}
    fst::Cursor cursor;
    double totals[kMaxNgramLength] = {};
    std::uint64_t known_unigrams = 0;
    // known[c]: ln p of the longest known prefix of the current key's first
    // c characters; known[0] is none.
    std::optional<double> known[kMaxNgramLength + 1];
  };
  sum_maps.resize(length_count);
  const std::vector<std::pair<Language, fst::Map>> models = candidate_models(detector, candidates);
  for (std::size_t first = 0; first < models.size(); first += kLanes) {
    const std::size_t count = std::min(kLanes, models.size() - first);
    std::optional<Lane> lanes[kLanes];
    for (std::size_t k = 0; k < count; ++k) lanes[k].emplace(models[first + k].second);
    for (const NgramSlice& gram : ngrams) {
      const std::size_t c = gram.char_count();
      for (std::size_t k = 0; k < count; ++k) {
        Lane& lane = *lanes[k];
        const std::optional<std::uint64_t> bits = lane.cursor.get(gram.text());
        lane.known[c] =
            bits ? std::optional<double>(log_probability_from_bits(*bits)) : lane.known[c - 1];
        if (!lane.known[c]) continue;
        lane.totals[c - 1] += *lane.known[c];
        if (c == 1) ++lane.known_unigrams;
      }
    }
    for (std::size_t k = 0; k < count; ++k) {
      const Lane& lane = *lanes[k];
      const Language candidate = models[first + k].first;
      for (std::size_t i = 0; i < length_count; ++i) {
        if (lane.totals[i] < 0.0) sum_maps[i].emplace(candidate, lane.totals[i]);
      }
      if (lane.known_unigrams > 0) unigram_counts.emplace(candidate, lane.known_unigrams);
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

char32_t next_char(std::string_view text, std::size_t& pos) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  const std::size_t width = std::min(utf8_char_width(lead), text.size() - pos);
  char32_t ch;
  switch (width) {
    case 1: ch = lead; break;
    case 2: ch = lead & 0x1Fu; break;
    case 3: ch = lead & 0x0Fu; break;
    default: ch = lead & 0x07u; break;
  }
  for (std::size_t i = 1; i < width; ++i) ch = (ch << 6) | (byte(pos + i) & 0x3Fu);
  pos += width;
  return ch;
}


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
      order_confidence_pairs(values);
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
  std::vector<NgramSlice> sorted;
  if (lengths[0] == 1) {
    // Lengths 1 to length_count: all at once.
    for (std::size_t n = 1; n <= length_count; ++n) {
      const NgramSet set = ngram_set_of_words(words, n);
      sorted.insert(sorted.end(), set.begin(), set.end());
    }
    std::sort(sorted.begin(), sorted.end());
    sum_prefix_closed_lengths(detector, sorted, length_count, candidates, sum_maps,
                              unigram_counts.emplace());
  } else {
    for (std::size_t i = 0; i < length_count; ++i) {
      const NgramSet set = ngram_set_of_words(words, lengths[i]);
      sorted.assign(set.begin(), set.end());
      std::sort(sorted.begin(), sorted.end());
      sum_maps.push_back(sum_ngram_probabilities(detector, sorted, candidates));
    }
  }

  const HashMap<Language, double> combined =
      combine_length_probabilities(sum_maps, unigram_counts, candidates);
  if (combined.empty()) {
    order_confidence_pairs(values);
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

void extract_words(std::string_view text, Words& words) {
  words.prepared = to_lowercase(trim_whitespace(text));
  words.list.clear();
  const std::string_view prepared = words.prepared;
  for (const PatternMatch match : word_regex().matches(prepared)) {
    words.list.push_back(match.in(prepared));
  }
}

}  // namespace tavelo
