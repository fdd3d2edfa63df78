// The process-wide model caches, whose models open over the data tree.
#include <string>

#include "base/stop.h"
#include "detector/model_cache.h"
#include "file/data_source.h"
#include "language/iso_code.h"

namespace tavelo {
namespace {

std::optional<EmbeddedFile> model_file(Language language, std::string_view name) {
  return data_source().find_file(iso_code_639_1_to_string(iso_code_639_1_of_language(language)),
                                 DataDirectory::kModels, name);
}

template <class Model>
std::optional<Model> open_model(Language language, std::string_view name) {
  const std::optional<EmbeddedFile> file = model_file(language, name);
  if (!file) return std::nullopt;
  fst::Error error = fst::Error::kNone;
  std::optional<Model> model = Model::open(file->contents, &error);
  if (!model) stop_unwrap_err(fst::describe(error));
  return model;
}

}  // namespace

ModelCaches& model_caches() {
  static ModelCaches* caches = new ModelCaches(ModelOpeners{
      [](Language language) { return open_model<fst::Map>(language, "ngrams.fst"); },
      [](Language language, NgramSetKind kind) {
        return open_model<fst::Set>(
            language, std::string(format_ngram_set_kind(kind)) + "-ngrams.fst");
      },
  });
  return *caches;
}

}  // namespace tavelo
