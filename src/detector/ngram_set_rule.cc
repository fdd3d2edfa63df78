// Rule of unique and most common n-grams, for low-accuracy and single-language
// detectors: n-grams of the words found in exactly one language's unique set
// (or, with a single language, its most common set) settle the text.
#include <algorithm>
#include <span>
#include <vector>

#include "detector/internal/pipeline.h"
#include "language/language_script.h"
#include "ngram/ngram.h"

namespace tavelo::internal {
namespace {

// Bit n - 1 stands for the n-grams of length n.
using LengthMask = unsigned;
constexpr LengthMask kAllLengths = (1u << kMaxNgramLength) - 1;
constexpr LengthMask length_bit(std::size_t n) noexcept { return 1u << (n - 1); }

// A set model looked up by the rule, with the n-gram lengths it answers for.
struct SetLane {
  Language language;
  LengthMask lengths;
};

// Adds a lane for the language's set in `cache` (a view copied out under the
// shard's read lock, readable after another thread unloads it), or nothing
// when the cache has no entry for the language.
void add_set_lane(const ShardedMap<Language, fst::Set>& cache, Language language,
                  LengthMask lengths, std::vector<SetLane>& lanes, std::vector<fst::Fst>& sets) {
  cache.read(language, [&](const fst::Set& set) {
    lanes.push_back(SetLane{language, lengths});
    sets.push_back(set.raw());
  });
}

}  // namespace

// The n-grams of every length are tested together in every language's set at
// once: a language hits when its unique set holds one of its words' n-grams of
// length 2 to 5 (and of length 1 where single letters are telling), or, for a
// single-language detector, when its most common set holds one of length 3 to
// 5 (or 1, likewise).
Language detect_language_from_ngram_sets(const LanguageDetector& detector, const Words& words) {
  const ModelCaches& caches = *detector.caches;
  const LanguageSet& unique_scripts = unique_script_languages();

  std::vector<NgramSlice> sorted;
  for (std::size_t n = 1; n <= kMaxNgramLength; ++n) {
    const NgramSet ngrams = ngram_set_of_words(words, n);
    sorted.insert(sorted.end(), ngrams.begin(), ngrams.end());
  }
  if (sorted.empty()) return kNoLanguage;
  std::sort(sorted.begin(), sorted.end());

  std::vector<SetLane> lanes;
  std::vector<fst::Fst> sets;
  for (const Language language : detector.languages) {
    // Unigrams only for languages whose single letters are telling.
    const bool unigrams = language == Language::kHindi || language == Language::kMarathi ||
                          (language == Language::kJapanese && detector.single_language_mode) ||
                          unique_scripts.contains(language);
    const LengthMask unique_lengths = unigrams ? kAllLengths : kAllLengths & ~length_bit(1);
    add_set_lane(caches.unique_ngram_model_cache, language, unique_lengths, lanes, sets);
    if (detector.single_language_mode) {
      add_set_lane(caches.most_common_ngram_model_cache, language,
                   unique_lengths & ~length_bit(2), lanes, sets);
    }
  }
  if (lanes.empty()) return kNoLanguage;

  // Every set at once, n-gram by n-gram: a lane is dropped at its first hit,
  // and a second language hitting means the rule has failed, whatever the
  // others give.
  fst::MultiCursor cursor(sets);
  Language hit = kNoLanguage;
  for (std::size_t k = 0; k < sorted.size() && !cursor.all_dropped(); ++k) {
    const NgramSlice& gram = sorted[k];
    cursor.get(gram.text(), k + 1 < sorted.size() ? sorted[k + 1].text() : std::string_view());
    const LengthMask length = length_bit(gram.char_count());
    for (const std::uint32_t lane : cursor.found_lanes()) {
      // found() turns false for lanes dropped meanwhile.
      if (!cursor.found(lane) || (lanes[lane].lengths & length) == 0) continue;
      const Language language = lanes[lane].language;
      if (hit != kNoLanguage && hit != language) return kNoLanguage;
      hit = language;
      // The language has hit: none of its sets needs looking at any more.
      for (std::size_t other = 0; other < lanes.size(); ++other) {
        if (lanes[other].language == language) cursor.drop(other);
      }
    }
  }
  return hit;
}

}  // namespace tavelo::internal
