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

// The set models that answer for the same n-gram lengths, looked up together.
struct SetGroup {
  LengthMask lengths;
  std::vector<Language> languages;
  std::vector<fst::Fst> sets;
};

// Adds the language's set in `cache` to the group of `lengths` (a view copied
// out under the shard's read lock, readable after another thread unloads it),
// or nothing when the cache has no entry for the language.
void add_set(const ShardedMap<Language, fst::Set>& cache, Language language, LengthMask lengths,
             std::vector<SetGroup>& groups) {
  cache.read(language, [&](const fst::Set& set) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const SetGroup& g) { return g.lengths == lengths; });
    if (group == groups.end()) group = groups.insert(groups.end(), SetGroup{lengths, {}, {}});
    group->languages.push_back(language);
    group->sets.push_back(set.raw());
  });
}

void drop_language(fst::MultiCursor& cursor, const SetGroup& group, Language language) {
  for (std::size_t lane = 0; lane < group.languages.size(); ++lane) {
    if (group.languages[lane] == language) cursor.drop(lane);
  }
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
  sorted_ngrams_up_to(words.list, kMaxNgramLength, sorted);
  if (sorted.empty()) return kNoLanguage;

  std::vector<SetGroup> groups;
  for (const Language language : detector.languages) {
    // Unigrams only for languages whose single letters are telling.
    const bool unigrams = language == Language::kHindi || language == Language::kMarathi ||
                          (language == Language::kJapanese && detector.single_language_mode) ||
                          unique_scripts.contains(language);
    const LengthMask unique_lengths = unigrams ? kAllLengths : kAllLengths & ~length_bit(1);
    add_set(caches.unique_ngram_model_cache, language, unique_lengths, groups);
    if (detector.single_language_mode) {
      add_set(caches.most_common_ngram_model_cache, language, unique_lengths & ~length_bit(2),
              groups);
    }
  }

  // The sets of a group at once, n-gram by n-gram, over the n-grams of the
  // group's lengths only (the walk to a longer n-gram passes its prefixes
  // anyway). A language is dropped at its first hit, and a second language
  // hitting means the rule has failed, whatever the others give; so the
  // answer does not depend on the order of the lookups.
  Language hit = kNoLanguage;
  std::vector<NgramSlice> keys;
  for (const SetGroup& group : groups) {
    keys.clear();
    for (const NgramSlice& gram : sorted) {
      if ((group.lengths & length_bit(gram.char_count())) != 0) keys.push_back(gram);
    }
    fst::MultiCursor cursor(group.sets);
    if (hit != kNoLanguage) drop_language(cursor, group, hit);
    for (std::size_t k = 0; k < keys.size() && !cursor.all_dropped(); ++k) {
      cursor.get(keys[k].text(), k + 1 < keys.size() ? keys[k + 1].text() : std::string_view());
      for (const std::uint32_t lane : cursor.found_lanes()) {
        // found() turns false for lanes dropped meanwhile.
        if (!cursor.found(lane)) continue;
        const Language language = group.languages[lane];
        if (hit != kNoLanguage && hit != language) return kNoLanguage;
        hit = language;
        drop_language(cursor, group, language);
      }
    }
  }
  return hit;
}

}  // namespace tavelo::internal
