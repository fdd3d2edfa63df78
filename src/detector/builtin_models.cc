// The process-wide model caches, whose models open over the data tree.
#include "detector/model_cache.h"
#include "file/data_tree.h"
#include "file/data_tree.h"

namespace tavelo {

ModelCaches& model_caches() {
  // Never destroyed: pool threads may still read models at process exit.
  static ModelCaches* caches = new ModelCaches(ModelOpeners{
      [](Language language) { return open_probability_fst(language, "ngrams.fst"); },
      [](Language language, NgramSetKind kind) -> std::optional<fst::Set> {
        std::optional<NgramSetModel> model = new_ngram_set_model(language, kind);
        if (!model) return std::nullopt;
        return model->set;
      },
  });
  return *caches;
}

}  // namespace tavelo
