/*
 * Implements the process-wide model caches and their lookups. Each loader checks its cache first,
 * opens a missing model with no lock held, then inserts it. Lookups run their work inside the
 * shard's read lock through `read`.
 */
#include "detector/model_cache.h"

#include <cstring>
#include <utility>

#include "base/stop.h"
#include "detector/internal/worker_pool.h"
#include "file/data_tree.h"

namespace tavelo {

// Each of the three caches is sized from the processor count, e.g. 6 processors give bit_ceil(24)
// = 32 shards.
ModelCaches::ModelCaches(ModelOpeners openers_in)
    : openers(std::move(openers_in)),
      probability_model_cache(default_shard_count(available_processors())),
      unique_ngram_model_cache(default_shard_count(available_processors())),
      most_common_ngram_model_cache(default_shard_count(available_processors())) {}

ModelCaches& model_caches() {
  // Never destroyed: pool threads may still read models at process exit.
  static ModelCaches* caches = new ModelCaches(ModelOpeners{
      [](Language language) { return open_probability_fst(language, "ngrams.fst"); },
      [](Language language, NgramSetKind kind) -> std::optional<fst::Set> {
        // The set opener keeps only the `set` of the opened model, and gives none when the
        // language has no such file.
        std::optional<NgramSetModel> model = new_ngram_set_model(language, kind);
        if (!model) return std::nullopt;
        return model->set;
      },
  });
  return *caches;
}

bool load_probability_model(ModelCaches& caches, Language language) {
  if (caches.probability_model_cache.contains(language)) return true;
  // Opened with no lock held; a concurrent opener of the same language
  // inserts too and the later insert wins.
  std::optional<fst::Map> model = caches.openers.probability(language);
  if (!model) return false;
  caches.probability_model_cache.insert(language, *model);
  return true;
}

std::optional<double> ngram_log_probability(ModelCaches& caches, Language language,
                                            std::string_view ngram) {
  std::optional<std::uint64_t> bits;
  const bool present = read_probability_model(
      caches, language, [&](const fst::Map& model) { bits = model.get(ngram); });
  // Both a language without a model and an n-gram absent from the model end here as none.
  if (!present || !bits) return std::nullopt;
  // The model stores the bit pattern of ln p, which is turned back into the double.
  return log_probability_from_bits(*bits);
}

void load_ngram_set_model(ModelCaches& caches, Language language, NgramSetKind kind) {
  auto& cache = caches.ngram_set_cache(kind);
  if (cache.contains(language)) return;
  std::optional<fst::Set> model = caches.openers.ngram_set(language, kind);
  if (!model) return;
  cache.insert(language, *model);
}

Language ngram_set_contains_any(const ShardedMap<Language, fst::Set>& cache, Language language,
                                const NgramSet& ngrams) {
  bool hit = false;
  cache.read(language, [&](const fst::Set& set) {
    // The scan runs under the shard's read lock; `return` leaves the callback at the first n-gram
    // found, ending the scan.
    for (const NgramSlice& gram : ngrams) {
      if (set.contains(gram.text())) {
        hit = true;
        return;
      }
    }
  });
  // A language with no cache entry never runs the callback, so `hit` stays false.
  return hit ? language : kNoLanguage;
}

}  // namespace tavelo
