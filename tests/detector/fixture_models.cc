/*
 * Builds the byte images of the fixture models and serves them to model caches. Maps and sets are
 * written by the fst builders from sorted keys. Probability maps are trained one n-gram length at
 * a time from the fixture corpus and kept for the whole process. FixtureModels stores the images
 * per language and kind under one mutex. Its openers count every successful open, which the cache
 * tests read back.
 */
#include "fixture_models.h"

#include <algorithm>
#include <bit>

#include "model/fst_builder.h"
#include "model/training.h"
#include "ngram/ngram.h"

namespace tavelo::testing {

Bytes build_fixture_map(std::vector<std::pair<std::string, double>> entries) {
  // The builder takes keys in ascending order; sorting the pairs orders them by key first.
  std::sort(entries.begin(), entries.end());
  fst::MapBuilder builder;
  // The map holds the raw 64 bits of each double; readers bit_cast them back, as
  // train_fixture_model does.
  for (const auto& [key, value] : entries) builder.insert(key, std::bit_cast<std::uint64_t>(value));
  return std::move(builder).finish();
}

Bytes build_fixture_set(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  fst::SetBuilder builder;
  for (const std::string& key : keys) builder.insert(key);
  return std::move(builder).finish();
}

Bytes train_fixture_model(const std::vector<std::string>& lines) {
  // The five lengths as the language model writer trains them, joined into
  // one map.
  std::vector<std::pair<std::string, double>> entries;
  // Empty for n = 1. After each length, it holds that length's absolute counts, which the training
  // of the next length receives.
  NgramCounts lower;
  for (std::size_t n = 1; n <= kMaxNgramLength; ++n) {
    TrainingNgramModel model = train_ngram_model(lines, Language::kEnglish, n, "\\p{L}", lower);
    for (fst::Stream stream = model.probability_map.view().stream(); stream.next();) {
      // Keys of different lengths are different strings, so joining the five maps adds no
      // duplicate keys.
      entries.emplace_back(std::string(stream.key()), std::bit_cast<double>(stream.value()));
    }
    lower = std::move(model.absolute_counts);
  }
  return build_fixture_map(std::move(entries));
}

const std::map<Language, Bytes>& trained_fixture_models() {
  // A function-local static is initialized once, even when the first calls come from several
  // threads, so training runs once per process.
  static const std::map<Language, Bytes> models = [] {
    std::map<Language, Bytes> result;
    for (const FixtureText& text : fixture_corpus()) {
      result.emplace(text.language, train_fixture_model(text.lines));
    }
    return result;
  }();
  return models;
}

void FixtureModels::set_probability(Language language, Bytes bytes) {
  std::lock_guard lock(mutex_);
  probability_[language] = std::move(bytes);
}

void FixtureModels::set_ngram_set(Language language, NgramSetKind kind, Bytes bytes) {
  std::lock_guard lock(mutex_);
  sets_[{language, kind}] = std::move(bytes);
}

void FixtureModels::add_trained_models() {
  // set_probability takes its bytes by value, so each FixtureModels gets its own copy of the
  // shared images.
  for (const auto& [language, bytes] : trained_fixture_models()) set_probability(language, bytes);
}

ModelOpeners FixtureModels::openers() {
  ModelOpeners openers;
  openers.probability = [this](Language language) -> std::optional<fst::Map> {
    std::lock_guard lock(mutex_);
    const auto it = probability_.find(language);
    // A language without an image yields nullopt and is not counted.
    if (it == probability_.end()) return std::nullopt;
    ++probability_opens_[language];
    return fst::Map::open(std::span<const std::uint8_t>(it->second));
  };
  openers.ngram_set = [this](Language language, NgramSetKind kind) -> std::optional<fst::Set> {
    std::lock_guard lock(mutex_);
    const auto it = sets_.find({language, kind});
    if (it == sets_.end()) return std::nullopt;
    ++set_opens_[{language, kind}];
    return fst::Set::open(std::span<const std::uint8_t>(it->second));
  };
  return openers;
}

int FixtureModels::probability_opens(Language language) const {
  std::lock_guard lock(mutex_);
  const auto it = probability_opens_.find(language);
  // find instead of operator[] keeps this const reader from inserting a zero entry.
  return it == probability_opens_.end() ? 0 : it->second;
}

int FixtureModels::set_opens(Language language, NgramSetKind kind) const {
  std::lock_guard lock(mutex_);
  const auto it = set_opens_.find({language, kind});
  return it == set_opens_.end() ? 0 : it->second;
}

LanguageDetector fixture_detector(ModelCaches& caches, std::initializer_list<Language> languages,
                                  bool low_accuracy_mode, double distance, bool preload) {
  // preload comes first in new_language_detector's parameters but last in this helper's.
  return new_language_detector(LanguageSet(languages), preload, low_accuracy_mode, distance,
                               caches);
}

}  // namespace tavelo::testing
