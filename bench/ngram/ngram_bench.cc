// Extraction of n-gram sets and back-off lists from the words of a short text,
// the work the detector does for every candidate length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ngram/ngram.h"

namespace {

const std::vector<std::string>& words() {
  static const std::vector<std::string> w = {
      "die",  "größte", "stadt", "des",  "landes", "liegt", "am",    "fluss",
      "und",  "zählt",  "mehr",  "als",  "eine",   "million", "menschen", "наша",
      "улица", "была",  "очень", "тихой", "ночью"};
  return w;
}

void BM_NgramSetOfWords(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    tavelo::NgramSet set = tavelo::ngram_set_of_words(words(), n);
    benchmark::DoNotOptimize(set);
  }
}
BENCHMARK(BM_NgramSetOfWords)->DenseRange(1, 5);

void BM_NgramBackoffLists(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    auto lists = tavelo::ngram_backoff_lists(words(), n);
    benchmark::DoNotOptimize(lists);
  }
}
BENCHMARK(BM_NgramBackoffLists)->DenseRange(1, 5);

}  // namespace
