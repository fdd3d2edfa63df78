// Fixture models for the detector tests: probability models trained from the
// small corpus of fixture_corpus.cc, hand-made maps and sets, and a source of
// model openers over them that counts how often each model is opened.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "detector/detector.h"
#include "detector/model_cache.h"
#include "language/language.h"

namespace tavelo::testing {

struct FixtureText {
  Language language;
  std::vector<std::string> lines;
};

// The training lines of English, German, French, Spanish and Italian.
const std::vector<FixtureText>& fixture_corpus();

using Bytes = std::vector<std::uint8_t>;

// A probability model over n-grams of 1 to 5 letters of the lines:
// ln(count / total) for unigrams, ln(count / count of the prefix) above.
Bytes train_fixture_model(const std::vector<std::string>& lines);

// A map from the given n-grams to the bits of the given ln p values.
Bytes build_fixture_map(std::vector<std::pair<std::string, double>> entries);

// A set of the given keys.
Bytes build_fixture_set(std::vector<std::string> keys);

// The trained models of the fixture corpus, built once.
const std::map<Language, Bytes>& trained_fixture_models();

// Model files by language and kind, opened in place by the openers it hands
// out; it must outlive every cache made with them. Thread-safe.
class FixtureModels {
 public:
  void set_probability(Language language, Bytes bytes);
  void set_ngram_set(Language language, NgramSetKind kind, Bytes bytes);
  // Every trained model of the fixture corpus.
  void add_trained_models();

  ModelOpeners openers();

  int probability_opens(Language language) const;
  int set_opens(Language language, NgramSetKind kind) const;

 private:
  mutable std::mutex mutex_;
  std::map<Language, Bytes> probability_;
  std::map<std::pair<Language, NgramSetKind>, Bytes> sets_;
  std::map<Language, int> probability_opens_;
  std::map<std::pair<Language, NgramSetKind>, int> set_opens_;
};

// A detector over `caches` (the process-wide caches stay untouched).
LanguageDetector fixture_detector(ModelCaches& caches, std::initializer_list<Language> languages,
                                  bool low_accuracy_mode = false, double distance = 0.0,
                                  bool preload = false);

}  // namespace tavelo::testing
