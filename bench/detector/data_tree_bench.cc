// Detection speed over a built data tree: all 75 languages, real models, the
// tree's own test sentences, single words and word pairs (the first
// `kLinesPerFile` lines of each file of each language), with a reference
// detector (CLD2) run over the same texts.
//
// The tree is read from the folder named by TAVELO_BENCH_DATA, else from data/
// of the source tree; without one every benchmark is skipped with a message.
// `scripts/build-data.sh` builds a tree.
//
// Benchmarks (texts per second in the `items_per_second` column):
//   BM_HighAccuracy/<kind>     detect_language_of, one thread
//   BM_LowAccuracy/<kind>      the same in low-accuracy mode
//   BM_Cld2/<kind>             CLD2's DetectLanguage over the same texts
//   BM_Parallel/<threads>      detect_languages_in_parallel_of over all three
//                              kinds at once with the pool limited to
//                              <threads> threads (1, 2, 4, 8)
//   BM_Sequential              the same texts one by one on the calling thread
//   BM_Sections/<mode>         detect_multiple_languages_of on one mixed text
//                              of about 200 KB (mode 0 high accuracy, 1 low),
//                              one thread; `bytes_per_second` and tokens per
//                              second (`items_per_second`)
//
// The mixed text interleaves blocks of `kSentencesPerBlock` test sentences of
// the `kMixedLanguages` in turn, block after block, until it reaches
// `kMixedTextBytes`; each sentence is used once.
//
// With TAVELO_BENCH_DUMP=<file> the binary writes instead, for every text of
// the sample, the confidence values of the high-accuracy and the low-accuracy
// detector (as exact hexadecimal doubles) and the low-accuracy decision; then
// the sections (start, end, word count, language) of both detectors for every
// text of a mixed sample (test sentences and word pairs of three languages per
// text, for every language) and for the 200 KB mixed text; then exits, for
// comparing results before and after a change to the detection code. Runs
// over the same data give identical dumps: every sum is taken in n-gram byte
// order and language order, never in a hash map's order.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "benchmark/benchmark.h"
#include "cld2/public/compact_lang_det.h"
#include "constant/patterns.h"
#include "detector/detector.h"
#include "file/data_source.h"
#include "file/data_tree.h"
#include "language/language.h"
#include "oneapi/tbb/global_control.h"

namespace tavelo {
namespace {

constexpr std::size_t kLinesPerFile = 200;

enum Kind : int { kSentences = 0, kSingleWords = 1, kWordPairs = 2, kKindCount = 3 };
constexpr const char* kKindFiles[kKindCount] = {"sentences.txt", "single-words.txt",
                                                "word-pairs.txt"};

// The sections case: blocks of a few sentences of each language in turn.
constexpr std::size_t kMixedTextBytes = 200 * 1000;
constexpr std::size_t kSentencesPerBlock = 4;
constexpr Language kMixedLanguages[] = {
    Language::kEnglish, Language::kGerman,  Language::kFrench,  Language::kSpanish,
    Language::kItalian, Language::kPortuguese, Language::kDutch, Language::kPolish,
    Language::kSwedish, Language::kRussian};
// Texts of the mixed sample per language.
constexpr std::size_t kMixedSamplesPerLanguage = 4;

std::filesystem::path data_root() {
  if (const char* root = std::getenv("TAVELO_BENCH_DATA"); root != nullptr && *root != '\0') {
    return root;
  }
  return std::filesystem::path(TAVELO_SOURCE_DIR) / "data";
}

// The tree, the sample and the two detectors, made on first use.
struct Setup {
  Setup() {
    const std::filesystem::path root = data_root();
    if (!std::filesystem::exists(root / "en" / "models" / "ngrams.fst")) {
      missing = "no data tree at " + root.string() +
                " (set TAVELO_BENCH_DATA or run scripts/build-data.sh)";
      std::fprintf(stderr, "%s\n", missing.c_str());
      return;
    }
    tree = std::make_unique<DiskDataSource>(root);
    set_data_source(tree.get());
    for (int kind = 0; kind < kKindCount; ++kind) {
      // Line i of every language, then line i + 1: any prefix of the sample
      // (a benchmark may run fewer iterations than it has texts) spreads
      // evenly over the languages.
      std::vector<std::vector<std::string_view>> lines;
      for (int i = 0; i < kLanguageCount; ++i) {
        lines.push_back(first_lines(test_data_file_text(language_at(i), kKindFiles[kind])));
      }
      for (std::size_t row = 0; row < kLinesPerFile; ++row) {
        for (const std::vector<std::string_view>& of_language : lines) {
          if (row < of_language.size()) texts[kind].emplace_back(of_language[row]);
        }
      }
    }
    for (const std::vector<std::string>& kind : texts) {
      all_texts.insert(all_texts.end(), kind.begin(), kind.end());
    }
    make_mixed_texts();
    high = std::make_unique<LanguageDetector>(
        new_language_detector(all_languages(), true, false, 0.0));
    low = std::make_unique<LanguageDetector>(
        new_language_detector(all_languages(), true, true, 0.0));
  }

  // The large mixed text, and the sample of short mixed texts: for language i
  // and j < kMixedSamplesPerLanguage, sentence j of i, sentence j of a second
  // language, word pair j of a third and sentence j + kMixedSamplesPerLanguage
  // of i, so every language opens, interrupts and closes some text.
  void make_mixed_texts() {
    std::vector<std::vector<std::string_view>> sentences;
    for (const Language language : kMixedLanguages) {
      sentences.push_back(first_lines(test_data_file_text(language, "sentences.txt"),
                                      kMixedTextBytes));
    }
    for (std::size_t block = 0; mixed_text.size() < kMixedTextBytes; ++block) {
      bool any = false;
      for (const std::vector<std::string_view>& of_language : sentences) {
        for (std::size_t k = 0; k < kSentencesPerBlock; ++k) {
          const std::size_t row = block * kSentencesPerBlock + k;
          if (row >= of_language.size()) break;
          mixed_text.append(of_language[row]);
          mixed_text.push_back(k + 1 == kSentencesPerBlock ? '\n' : ' ');
          any = true;
        }
      }
      if (!any) break;  // every file used up
    }

    constexpr int kCount = kLanguageCount;
    std::vector<std::vector<std::string_view>> of_language[2];
    for (int i = 0; i < kCount; ++i) {
      of_language[0].push_back(first_lines(test_data_file_text(language_at(i), "sentences.txt"),
                                           2 * kMixedSamplesPerLanguage));
      of_language[1].push_back(first_lines(test_data_file_text(language_at(i), "word-pairs.txt"),
                                           kMixedSamplesPerLanguage));
    }
    const auto line = [&](int file, int language, std::size_t row) {
      const std::vector<std::string_view>& lines = of_language[file][language];
      return row < lines.size() ? lines[row] : std::string_view();
    };
    for (int i = 0; i < kCount; ++i) {
      for (std::size_t j = 0; j < kMixedSamplesPerLanguage; ++j) {
        const int second = (i + 1 + 17 * static_cast<int>(j)) % kCount;
        const int third = (i + 38 + 5 * static_cast<int>(j)) % kCount;
        std::string text(line(0, i, j));
        text.append(" ").append(line(0, second, j));
        text.append(", ").append(line(1, third, j));
        text.append(". ").append(line(0, i, j + kMixedSamplesPerLanguage));
        mixed_sample.push_back(std::move(text));
      }
    }
  }

  // The first non-empty lines of a test-data file (none when it is absent).
  static std::vector<std::string_view> first_lines(const FileText& file,
                                                   std::size_t limit = kLinesPerFile) {
    std::vector<std::string_view> lines;
    std::string_view text = file.text();
    while (!text.empty() && lines.size() < limit) {
      const std::size_t end = text.find('\n');
      const std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  std::string missing;
  std::unique_ptr<DiskDataSource> tree;
  std::vector<std::string> texts[kKindCount];
  std::vector<std::string> all_texts;
  std::string mixed_text;
  std::vector<std::string> mixed_sample;
  std::unique_ptr<LanguageDetector> high;
  std::unique_ptr<LanguageDetector> low;
};

Setup& setup() {
  static Setup* s = new Setup;
  return *s;
}

// The setup, or null after marking the benchmark skipped.
Setup* setup_or_skip(benchmark::State& state) {
  Setup& s = setup();
  if (!s.missing.empty()) {
    state.SkipWithError(s.missing.c_str());
    return nullptr;
  }
  return &s;
}

// One text per iteration, cycling through the sample of the kind.
template <class Detect>
void run_per_text(benchmark::State& state, const std::vector<std::string>& texts,
                  Detect&& detect) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(detect(texts[i]));
    if (++i == texts.size()) i = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_HighAccuracy(benchmark::State& state) {
  Setup* s = setup_or_skip(state);
  if (s == nullptr) return;
  run_per_text(state, s->texts[state.range(0)],
               [&](const std::string& text) { return detect_language_of(*s->high, text); });
}

void BM_LowAccuracy(benchmark::State& state) {
  Setup* s = setup_or_skip(state);
  if (s == nullptr) return;
  run_per_text(state, s->texts[state.range(0)],
               [&](const std::string& text) { return detect_language_of(*s->low, text); });
}

void BM_Cld2(benchmark::State& state) {
  Setup* s = setup_or_skip(state);
  if (s == nullptr) return;
  run_per_text(state, s->texts[state.range(0)], [](const std::string& text) {
    bool reliable = false;
    return CLD2::DetectLanguage(text.data(), static_cast<int>(text.size()), true, &reliable);
  });
}

void kind_arguments(benchmark::internal::Benchmark* b) {
  b->ArgName("kind");
  for (int kind = 0; kind < kKindCount; ++kind) b->Arg(kind);
}

BENCHMARK(BM_HighAccuracy)->Apply(kind_arguments);
BENCHMARK(BM_LowAccuracy)->Apply(kind_arguments);
BENCHMARK(BM_Cld2)->Apply(kind_arguments);

// The whole sample in one parallel call per iteration. The pool is sized once
// per process; a global limit on the library's parallelism, held for the
// benchmark's run, caps the threads that join it.
void BM_Parallel(benchmark::State& state) {
  Setup* s = setup_or_skip(state);
  if (s == nullptr) return;
  const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                  static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(detect_languages_in_parallel_of(*s->high, s->all_texts));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s->all_texts.size()));
}
BENCHMARK(BM_Parallel)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Sequential(benchmark::State& state) {
  Setup* s = setup_or_skip(state);
  if (s == nullptr) return;
  for (auto _ : state) {
    for (const std::string& text : s->all_texts) {
      benchmark::DoNotOptimize(detect_language_of(*s->high, text));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s->all_texts.size()));
}
BENCHMARK(BM_Sequential)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Sections(benchmark::State& state) {
  Setup* s = setup_or_skip(state);
  if (s == nullptr) return;
  const LanguageDetector& detector = state.range(0) == 0 ? *s->high : *s->low;
  for (auto _ : state) {
    benchmark::DoNotOptimize(detect_multiple_languages_of(detector, s->mixed_text));
  }
  std::int64_t tokens = 0;
  for ([[maybe_unused]] const PatternMatch match : token_regex().matches(s->mixed_text)) ++tokens;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * tokens);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s->mixed_text.size()));
}
BENCHMARK(BM_Sections)->ArgName("mode")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void dump_sections(std::FILE* out, const LanguageDetector& detector, const std::string& text) {
  for (const DetectionResult& section : detect_multiple_languages_of(detector, text)) {
    std::fprintf(out, " %llu-%llu:%llu:%d", static_cast<unsigned long long>(section.start_index),
                 static_cast<unsigned long long>(section.end_index),
                 static_cast<unsigned long long>(section.word_count),
                 language_value(section.language));
  }
}

// Writes every result of the sample to `path`; false when it cannot.
bool dump_results(const char* path) {
  Setup& s = setup();
  if (!s.missing.empty()) return false;
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) return false;
  for (const std::string& text : s.all_texts) {
    for (const ConfidencePair& pair : compute_language_confidence_values(*s.high, text)) {
      std::fprintf(out, "%d:%a ", language_value(pair.language), pair.value);
    }
    std::fprintf(out, "|");
    for (const ConfidencePair& pair : compute_language_confidence_values(*s.low, text)) {
      std::fprintf(out, " %d:%a", language_value(pair.language), pair.value);
    }
    std::fprintf(out, " | %d\n", language_value(detect_language_of(*s.low, text)));
  }
  std::vector<const std::string*> mixed;
  for (const std::string& text : s.mixed_sample) mixed.push_back(&text);
  mixed.push_back(&s.mixed_text);
  for (const std::string* text : mixed) {
    std::fprintf(out, "sections");
    dump_sections(out, *s.high, *text);
    std::fprintf(out, " |");
    dump_sections(out, *s.low, *text);
    std::fprintf(out, "\n");
  }
  return std::fclose(out) == 0;
}

}  // namespace
}  // namespace tavelo

int main(int argc, char** argv) {
  if (const char* dump = std::getenv("TAVELO_BENCH_DUMP"); dump != nullptr && *dump != '\0') {
    return tavelo::dump_results(dump) ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
