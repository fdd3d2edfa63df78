// The process-wide model caches and the model lookups of detection.
//
// Three caches, shared by every detector of the process, map a `Language` to
// a model opened in place over the built-in data (nothing is copied, so an
// entry is a small view and dropping it frees only the entry):
//   probability   Language -> fst::Map  (the language's `ngrams.fst`: n-gram
//                 bytes -> bit pattern of the double ln p)
//   unique        Language -> fst::Set  (`unique-ngrams.fst`)
//   most common   Language -> fst::Set  (`mostcommon-ngrams.fst`)
// Each is a `ShardedMap`: a lookup finds the model under its shard's read
// lock, and insertion, removal and shrinking take the write lock. The
// callbacks of `read_probability_model` and `ngram_set_contains_any` run under
// the read lock; detection instead (scoring and the n-gram set rule) copies a
// model's view out under it and walks the copy with no lock held, which is
// safe because the view reads data that outlives every cache entry. A
// missing model is opened with no lock held and then inserted; when two
// threads open the same model both insert and the later insert wins.
//
// Probability models load on first lookup and again after removal. Set models
// load only through `load_ngram_set_model` (called when a low-accuracy or
// single-language detector is built); `ngram_set_contains_any` never loads.
//
// `ModelCaches` also carries the functions that open models, so that tests
// can run detectors over caches of their own, filled from fixture models;
// `model_caches()` is the process-wide instance over the built-in data.
//
// Thread-safety: every function may run on any thread at once.
//
//   ModelCaches& caches = model_caches();
//   std::optional<double> p = ngram_log_probability(caches, Language::kGerman, "sch");
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include "detector/internal/sharded_map.h"
#include "language/language.h"
#include "model/fst_reader.h"
#include "model/log_probability.h"
#include "ngram/ngram.h"
#include "ngram/ngram_set_kind.h"

namespace tavelo {

struct ModelOpeners {
  // The language's probability model, or none when it has no `ngrams.fst`.
  std::function<std::optional<fst::Map>(Language)> probability;
  // The language's set model of a kind, or none when it has no such file.
  std::function<std::optional<fst::Set>(Language, NgramSetKind)> ngram_set;
};

struct ModelCaches {
  explicit ModelCaches(ModelOpeners openers_in);
  ModelCaches(const ModelCaches&) = delete;
  ModelCaches& operator=(const ModelCaches&) = delete;

  ModelOpeners openers;
  ShardedMap<Language, fst::Map> probability_model_cache;
  ShardedMap<Language, fst::Set> unique_ngram_model_cache;
  ShardedMap<Language, fst::Set> most_common_ngram_model_cache;

  ShardedMap<Language, fst::Set>& ngram_set_cache(NgramSetKind kind) noexcept {
    return kind == NgramSetKind::kUnique ? unique_ngram_model_cache
                                         : most_common_ngram_model_cache;
  }
};

// The process-wide caches, whose models open over the current data tree
// (file/data_tree.h), built on first use and never destroyed.
ModelCaches& model_caches();

// True when the language's probability model is in the cache after the call,
// false when the language has none.
bool load_probability_model(ModelCaches& caches, Language language);

// Runs `read(const fst::Map&)` on the language's probability model, loading it
// first when the cache lacks it, and returns false (without calling `read`)
// when the language has no model. Another thread may unload the model at any
// moment, also between loading and reading: the model then read is the one
// just opened, a view over data that outlives every cache entry.
template <class Read>
bool read_probability_model(ModelCaches& caches, Language language, Read&& read) {
  if (caches.probability_model_cache.read(language, read)) return true;
  std::optional<fst::Map> model = caches.openers.probability(language);
  if (!model) return false;
  caches.probability_model_cache.insert(language, *model);
  read(std::as_const(*model));
  return true;
}

// ln p of `ngram` in the language's model, none when the model lacks the key or
// the language has no model. Loads the model on first use.
std::optional<double> ngram_log_probability(ModelCaches& caches, Language language,
                                            std::string_view ngram);

// Puts the language's set of the kind into its cache unless already there.
void load_ngram_set_model(ModelCaches& caches, Language language, NgramSetKind kind);

// `language` when its set in `cache` holds some n-gram of `ngrams`, else
// kNoLanguage (also when the cache has no entry for it). Never loads.
Language ngram_set_contains_any(const ShardedMap<Language, fst::Set>& cache, Language language,
                                const NgramSet& ngrams);

}  // namespace tavelo
