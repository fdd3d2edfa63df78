#include "writer/unique_ngrams_writer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/hash.h"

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

}  // namespace tavelo
