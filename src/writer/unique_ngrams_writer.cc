#include "writer/unique_ngrams_writer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/hash.h"
#include "base/stop.h"
#include "file/data_source.h"
#include "file/data_tree.h"
#include "model/training.h"
#include "writer/ngram_set_files.h"
#include "writer/writer_frame.h"

namespace tavelo {

namespace {

// Every key of the language's model in `source`, ascending; false when the
// tree has no model for it. A file the reader refuses, or that turns out
// damaged while its keys are read, stops.
bool read_model_keys(const DataSource& source, Language language,
                     std::vector<std::string>* keys) {
  const std::optional<fst::Map> map = open_probability_fst(language, "ngrams.fst", source);
  if (!map) return false;
  auto stream = map->stream();
  while (stream.next()) keys->emplace_back(stream.key());
  if (stream.error() != fst::Error::kNone) stop_unwrap_err(fst::describe(stream.error()));
  return true;
}

}  // namespace

std::vector<LanguageNgrams> unique_ngrams_by_language(std::span<const LanguageNgrams> models) {
  // Languages whose key sets are equal share a class: the index of the first
  // of them. An n-gram is unique when every model holding it is of one class.
  std::vector<std::size_t> set_class(models.size());
  for (std::size_t i = 0; i < models.size(); ++i) {
    set_class[i] = i;
    for (std::size_t j = 0; j < i; ++j) {
      if (set_class[j] == j && models[j].ngrams == models[i].ngrams) {
        set_class[i] = j;
        break;
      }
    }
  }
  struct Holder {
    std::uint32_t first_model;  // the first model holding the n-gram
    bool unique;
  };
  std::size_t total = 0;
  for (const LanguageNgrams& model : models) total += model.ngrams.size();
  HashMap<std::string_view, Holder> holders;
  holders.reserve(total);
  for (std::size_t i = 0; i < models.size(); ++i) {
    for (const std::string& ngram : models[i].ngrams) {
      const auto [it, inserted] =
          holders.try_emplace(ngram, Holder{static_cast<std::uint32_t>(i), true});
      if (!inserted && set_class[it->second.first_model] != set_class[i]) {
        it->second.unique = false;
      }
    }
  }
  // Walking each model's keys in order keeps the output keys ascending.
  std::vector<LanguageNgrams> unique;
  for (std::size_t i = 0; i < models.size(); ++i) {
    LanguageNgrams own{models[i].language, {}};
    for (const std::string& ngram : models[i].ngrams) {
      const Holder& holder = holders.find(ngram)->second;
      if (holder.unique && holder.first_model == i) own.ngrams.push_back(ngram);
    }
    if (!own.ngrams.empty()) unique.push_back(std::move(own));
  }
  return unique;
}

WriterResult create_and_write_unique_ngram_files(
    const DataSource& source, const std::filesystem::path& output_directory_path) {
  validate_output_directory_path(output_directory_path);
  std::vector<LanguageNgrams> models;
  for (int value = 0; value < kLanguageCount; ++value) {
    LanguageNgrams model{language_at(value), {}};
    if (read_model_keys(source, model.language, &model.ngrams)) {
      models.push_back(std::move(model));
    }
  }
  std::vector<LanguageNgrams> unique = unique_ngrams_by_language(models);
  models.clear();
  std::vector<NgramSetItem> items;
  items.reserve(unique.size());
  for (LanguageNgrams& set : unique) {
    items.push_back({fst_set_from_keys(std::move(set.ngrams)).bytes(), set.language});
  }
  return write_ngram_set_files(items, output_directory_path, NgramSetKind::kUnique);
}

}  // namespace tavelo
