// evaluate: held-out accuracy of a data tree, for quick comparisons while
// choosing how the built-in models are trained.
//
//   evaluate --data <dir> [--low] [--languages de,fr,...] [--verbose] [--wrong]
//   evaluate --data <dir> --explain <text> --languages de,fr,...
//
// Every line of each language's testdata/{sentences,word-pairs,single-words}.txt
// is detected by one detector over all 75 languages whose models load from
// <dir>. Prints the mean accuracy per kind over the languages that have lines
// (the figure docs/data.md reports), the languages below 80 % on sentences
// and, with --verbose, each language's three figures and where its lines went.
// --wrong prints every line detected as another language. --explain shows how
// the models of the given languages score one text: per n-gram length the
// summed ln p and how many n-grams were found at each back-off step, then the
// unigram count that divides the total.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "detector/detector.h"
#include "detector/model_cache.h"
#include "constant/words.h"
#include "ngram/ngram.h"
#include "file/data_source.h"
#include "file/data_tree.h"
#include "language/iso_code.h"
#include "language/language.h"

namespace fs = std::filesystem;

namespace tavelo {
namespace {

constexpr const char* kKinds[] = {"sentences.txt", "word-pairs.txt", "single-words.txt"};
constexpr int kKindCount = 3;

std::vector<std::string> lines_of(const FileText& file) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(file.text())};
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

// The language whose data folder is `folder` (its ISO 639-1 code, "de"),
// kNoLanguage for none.
Language language_of_folder(std::string_view folder) {
  const IsoCode639_1 code = parse_iso_code_639_1(folder);
  return code == kNoIsoCode639_1 ? kNoLanguage : language_from_iso_code_639_1(code);
}

// Scores `text` as high-accuracy detection does for texts under 120
// characters, printing the parts of each language's score.
void explain(const std::string& text, const std::vector<std::string>& codes) {
  Words words;
  extract_words(text, words);
  ModelCaches& caches = model_caches();
  for (const std::string& code : codes) {
    const Language language = language_of_folder(code);
    double total = 0;
    std::size_t unigrams = 0;
    std::printf("%-3s", code.c_str());
    for (std::size_t n = 1; n <= kMaxNgramLength; ++n) {
      double sum = 0;
      std::size_t depth[kMaxNgramLength + 1] = {};  // found at back-off step i; [n]: none
      for (const BackoffList& list : ngram_backoff_lists(words, n)) {
        std::size_t step = 0;
        for (; step < list.size(); ++step) {
          if (const auto p = ngram_log_probability(caches, language, list[step].text())) {
            sum += *p;
            break;
          }
        }
        ++depth[step];
        if (n == 1 && step == 0) ++unigrams;
      }
      total += sum;
      std::printf("  n%zu %7.2f [", n, sum);
      for (std::size_t i = 0; i <= n; ++i) std::printf(i ? " %zu" : "%zu", depth[i]);
      std::printf("]");
    }
    std::printf("  sum %.2f / %zu = %.3f\n", total, unigrams,
                unigrams ? total / static_cast<double>(unigrams) : total);
  }
}

int run(int argc, char** argv) {
  fs::path data;
  bool low = false;
  bool verbose = false;
  bool wrong = false;
  std::optional<std::string> explain_text;
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc) {
      data = argv[++i];
    } else if (arg == "--low") {
      low = true;
    } else if (arg == "--explain" && i + 1 < argc) {
      explain_text = argv[++i];
    } else if (arg == "--wrong") {
      wrong = true;
    } else if (arg == "--verbose") {
      verbose = true;
    } else if (arg == "--languages" && i + 1 < argc) {
      std::stringstream list(argv[++i]);
      for (std::string code; std::getline(list, code, ',');) only.push_back(code);
    } else {
      std::fprintf(stderr, "usage: evaluate --data <dir> [--low] [--languages a,b] [--verbose]\n");
      return 2;
    }
  }
  if (data.empty()) {
    std::fprintf(stderr, "evaluate: --data is required\n");
    return 2;
  }
  // A tree without models would measure 0 % everywhere: refuse it instead.
  bool any_model = false;
  for (int i = 0; i < kLanguageCount; ++i) {
    const fs::path model =
        data / std::string(language_data_folder(language_at(i))) / "models" / "ngrams.fst";
    std::error_code error;
    if (fs::exists(model, error)) {
      any_model = true;
    }
  }
  if (!any_model) {
    std::fprintf(stderr, "evaluate: no language models under %s\n", data.string().c_str());
    return 1;
  }
  for (const std::string& code : only) {
    if (language_of_folder(code) == kNoLanguage) {
      std::fprintf(stderr, "evaluate: unknown language folder '%s'\n", code.c_str());
      return 2;
    }
  }
  DiskDataSource tree(fs::absolute(data));
  set_data_source(&tree);
  if (explain_text) {
    explain(*explain_text, only);
    set_data_source(nullptr);
    return 0;
  }
  const LanguageDetector detector =
      new_language_detector(all_languages(), true, low, 0.0);

  double sums[kKindCount] = {};
  int counted[kKindCount] = {};
  std::vector<std::string> weak;
  for (int i = 0; i < kLanguageCount; ++i) {
    const Language language = language_at(i);
    const std::string folder(language_data_folder(language));
    if (!only.empty() && std::find(only.begin(), only.end(), folder) == only.end()) continue;
    double accuracy[kKindCount] = {-1, -1, -1};
    std::map<std::string, int> taken;
    for (int kind = 0; kind < kKindCount; ++kind) {
      const std::vector<std::string> lines = lines_of(test_data_file_text(language, kKinds[kind]));
      if (lines.empty()) continue;
      const std::vector<Language> found = detect_languages_in_parallel_of(detector, lines);
      int right = 0;
      for (std::size_t line = 0; line < found.size(); ++line) {
        const Language result = found[line];
        if (result == language) {
          ++right;
        } else {
          if (wrong) {
            std::printf("%s -> %s: %s\n", folder.c_str(),
                        result == kNoLanguage ? "none" : language_data_folder(result).data(),
                        lines[line].c_str());
          }
          ++taken[result == kNoLanguage ? "none" : std::string(language_data_folder(result))];
        }
      }
      accuracy[kind] = 100.0 * right / static_cast<double>(lines.size());
      sums[kind] += accuracy[kind];
      ++counted[kind];
    }
    if (accuracy[0] >= 0 && accuracy[0] < 80) {
      weak.push_back(folder + " " + std::to_string(static_cast<int>(accuracy[0] + 0.5)));
    }
    if (verbose) {
      std::vector<std::pair<int, std::string>> order;
      for (const auto& [code, count] : taken) order.emplace_back(-count, code);
      std::sort(order.begin(), order.end());
      std::printf("%-3s %5.1f %5.1f %5.1f  ", folder.c_str(), accuracy[0], accuracy[1],
                  accuracy[2]);
      for (std::size_t k = 0; k < std::min<std::size_t>(4, order.size()); ++k) {
        std::printf(" %s %d", order[k].second.c_str(), -order[k].first);
      }
      std::printf("\n");
    }
  }
  std::printf("mean (%s accuracy): sentences %.2f  word pairs %.2f  single words %.2f\n",
              low ? "low" : "high", sums[0] / std::max(1, counted[0]),
              sums[1] / std::max(1, counted[1]), sums[2] / std::max(1, counted[2]));
  std::printf("below 80 %% on sentences:");
  for (const std::string& entry : weak) std::printf(" %s", entry.c_str());
  std::printf("\n");
  set_data_source(nullptr);
  return 0;
}

}  // namespace
}  // namespace tavelo

int main(int argc, char** argv) { return tavelo::run(argc, argv); }
