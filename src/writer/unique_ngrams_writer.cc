#include "writer/unique_ngrams_writer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/hash.h"
#include "file/data_source.h"
#include "writer/internal/ngram_sets.h"
#include "writer/ngram_set_files.h"
#include "writer/writer_frame.h"

namespace tavelo {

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
    if (internal::read_probability_model_keys(source, model.language, &model.ngrams)) {
      models.push_back(std::move(model));
    }
  }
  std::vector<LanguageNgrams> unique = unique_ngrams_by_language(models);
  models.clear();
  std::vector<NgramSetItem> items;
  items.reserve(unique.size());
  for (LanguageNgrams& set : unique) {
    items.push_back({internal::fst_set_from_sorted_keys(set.ngrams), set.language});
    set.ngrams = {};
  }
  return write_ngram_set_files(items, output_directory_path, NgramSetKind::kUnique);
}

}  // namespace tavelo
