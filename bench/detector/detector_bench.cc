// Detection speed: single texts of different lengths, confidence values, the
// parallel methods and sections, over the fixture models of the detector
// tests (five languages trained from a small corpus).
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "detector/detector.h"
#include "fixture_models.h"

namespace tavelo {
namespace {

// Holds the fixture models, their caches, a detector over five languages and the fixture corpus
// lines. Members are initialised in declaration order, so `models` must stay before `caches` and
// `caches` before `detector`, since each is built from the one above.
struct Setup {
  Setup() {
    models.add_trained_models();
    for (const testing::FixtureText& text : testing::fixture_corpus()) {
      for (const std::string& line : text.lines) texts.push_back(line);
    }
    for (std::size_t i = 0; i < 8; ++i) long_text += texts[i * 13 % texts.size()] + " ";
  }
  testing::FixtureModels models;
  ModelCaches caches{models.openers()};
  LanguageDetector detector = testing::fixture_detector(
      caches, {Language::kEnglish, Language::kGerman, Language::kFrench, Language::kSpanish,
               Language::kItalian},
      false, 0.0, true);
  std::vector<std::string> texts;
  std::string long_text;
};

// Built on the first call and never destroyed, so every benchmark shares one set of models and
// detector.
Setup& setup() {
  static Setup* s = new Setup;
  return *s;
}

void BM_DetectWord(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) benchmark::DoNotOptimize(detect_language_of(s.detector, "Nachmittag"));
}
BENCHMARK(BM_DetectWord);

void BM_DetectSentence(benchmark::State& state) {
  Setup& s = setup();
  std::size_t i = 0;
  for (auto _ : state) {
    // Takes one corpus line per iteration and wraps around to the start after the last line.
    benchmark::DoNotOptimize(detect_language_of(s.detector, s.texts[i++ % s.texts.size()]));
  }
}
BENCHMARK(BM_DetectSentence);

void BM_DetectLongText(benchmark::State& state) {
  Setup& s = setup();
  for (auto _ : state) benchmark::DoNotOptimize(detect_language_of(s.detector, s.long_text));
  // Reports bytes per second from the length of the long text.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.long_text.size()));
}
BENCHMARK(BM_DetectLongText);

void BM_LowAccuracySentence(benchmark::State& state) {
  Setup& s = setup();
  // Built before the timed loop, so making the detector is not measured; it reuses the setup's
  // caches.
  const LanguageDetector low = testing::fixture_detector(
      s.caches, {Language::kEnglish, Language::kGerman, Language::kFrench, Language::kSpanish,
                 Language::kItalian},
      true);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(detect_language_of(low, s.texts[i++ % s.texts.size()]));
  }
}
BENCHMARK(BM_LowAccuracySentence);

void BM_SectionsOfMixedText(benchmark::State& state) {
  Setup& s = setup();
  // Three corpus lines joined by spaces; this needs at least 51 lines.
  const std::string mixed = s.texts[0] + " " + s.texts[25] + " " + s.texts[50];
  for (auto _ : state) benchmark::DoNotOptimize(detect_multiple_languages_of(s.detector, mixed));
}
BENCHMARK(BM_SectionsOfMixedText);

void BM_DetectInParallel(benchmark::State& state) {
  Setup& s = setup();
  std::vector<std::string> many;
  // Twenty copies of the corpus give each call enough texts to spread over the threads.
  for (int k = 0; k < 20; ++k) many.insert(many.end(), s.texts.begin(), s.texts.end());
  for (auto _ : state) benchmark::DoNotOptimize(detect_languages_in_parallel_of(s.detector, many));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * many.size()));
}
// Wall-clock time, since the work runs on several threads.
BENCHMARK(BM_DetectInParallel)->UseRealTime();

void BM_DetectSequentially(benchmark::State& state) {
  Setup& s = setup();
  std::vector<std::string> many;
  for (int k = 0; k < 20; ++k) many.insert(many.end(), s.texts.begin(), s.texts.end());
  for (auto _ : state) {
    for (const std::string& text : many) benchmark::DoNotOptimize(detect_language_of(s.detector, text));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * many.size()));
}
BENCHMARK(BM_DetectSequentially)->UseRealTime();

}  // namespace
}  // namespace tavelo
