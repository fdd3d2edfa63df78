// Training of one n-gram length over a small synthetic corpus: lower-casing,
// windowing, the class test and the transducer build.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "model/training.h"

namespace {

// 2,000 lines of 60 characters drawn from a skewed alphabet with digits and
// capitals, so that many windows repeat and some fall outside the class.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> lines = [] {
    const std::vector<std::string> symbols = {"e", "n", "i", "s", "r", "a", "t", "d", "h", "u",
                                              "l", "c", "g", "m", "o", "b", "w", "f", "k", "z",
                                              "ä", "ö", "ü", "ß", "E", "N", "1", " "};
    std::mt19937 random(7);
    std::geometric_distribution<std::size_t> pick(0.15);
    std::vector<std::string> out(2000);
    for (std::string& line : out) {
      for (int i = 0; i < 60; ++i) line += symbols[pick(random) % symbols.size()];
    }
    return out;
  }();
  return lines;
}

void BM_TrainNgramModel(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  tavelo::NgramCounts lower;
  if (n > 1) {
    lower = tavelo::train_ngram_model(corpus(), tavelo::Language::kGerman, n - 1, "\\p{L}", {})
                .absolute_counts;
  }
  for (auto _ : state) {
    auto model = tavelo::train_ngram_model(corpus(), tavelo::Language::kGerman, n, "\\p{L}",
                                           n > 1 ? lower : tavelo::NgramCounts{});
    benchmark::DoNotOptimize(model);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus().size()));
}
BENCHMARK(BM_TrainNgramModel)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

}  // namespace
