// Throughput of the per-text steps of detection and training on mixed-script
// text: the word and token scanners, lower-casing, user character classes
// (the training windows' whole form and the test-data writer's run form),
// and the property lookup itself (two-stage table against a binary search
// over sorted ranges).
//
// Run: build/bench/patterns/patterns_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "constant/char_class.h"
#include "constant/internal/unicode_properties.h"
#include "constant/patterns.h"
#include "constant/unicode_text.h"

namespace tavelo {
namespace {

// About 64 KiB of sentences in many scripts, with digits and punctuation.
const std::string& mixed_text() {
  static const std::string text = [] {
    const char* const sentences[] = {
        "The quick brown fox jumps over the lazy dog, again and again (2024). ",
        "Falsches Üben von Xylophonmusik quält jeden größeren Zwerg. ",
        "Съешь же ещё этих мягких французских булок, да выпей чаю! ",
        "我们在北京的大学里学习中文和历史。",
        "日本語のテキストとカタカナのコーヒーを飲みます。",
        "यह एक हिन्दी वाक्य है जो देवनागरी लिपि में लिखा गया है। ",
        "هذه جملة باللغة العربية مكتوبة للاختبار ١٢٣. ",
        "ภาษาไทยเป็นภาษาที่ไม่มีการเว้นวรรคระหว่างคำ ",
        "한국어 문장은 띄어쓰기를 사용합니다. ",
        "Η γρήγορη καφέ αλεπού πηδά πάνω από τον σκύλο. ",
        "L'élève a étudié à l'université d'été. ",
    };
    std::string out;
    while (out.size() < (64u << 10)) {
      for (const char* s : sentences) out += s;
    }
    return out;
  }();
  return text;
}

void BM_WordScanner(benchmark::State& state) {
  const std::string& text = mixed_text();
  for (auto _ : state) {
    std::size_t words = 0;
    word_regex().for_each_match(text, [&words](PatternMatch) { ++words; });
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WordScanner);

void BM_TokenScanner(benchmark::State& state) {
  const std::string& text = mixed_text();
  for (auto _ : state) {
    benchmark::DoNotOptimize(token_regex().count_matches(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TokenScanner);

void BM_ToLowercaseMixed(benchmark::State& state) {
  const std::string& text = mixed_text();
  for (auto _ : state) benchmark::DoNotOptimize(to_lowercase(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ToLowercaseMixed);

void BM_ToLowercaseAscii(benchmark::State& state) {
  std::string text;
  while (text.size() < (64u << 10)) text += "The Quick Brown Fox Jumps Over The Lazy Dog. ";
  for (auto _ : state) benchmark::DoNotOptimize(to_lowercase(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ToLowercaseAscii);

// Every window of five characters of the lower-cased mixed text against
// "^[\p{L}]+$", as training tests them (args: 0 for "\p{L}", 1 for
// "\p{L}&&\p{Latin}").
void BM_CharClassWindows(benchmark::State& state) {
  const auto pattern =
      CharClassPattern::whole(state.range(0) == 0 ? "\\p{L}" : "\\p{L}&&\\p{Latin}");
  const std::string text = to_lowercase(mixed_text());
  std::vector<std::size_t> bounds;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) bounds.push_back(at);
  }
  bounds.push_back(text.size());
  const std::size_t windows = bounds.size() - 5;
  for (auto _ : state) {
    std::size_t matches = 0;
    for (std::size_t i = 0; i < windows; ++i) {
      matches += pattern->is_match(
          std::string_view(text.data() + bounds[i], bounds[i + 5] - bounds[i]));
    }
    benchmark::DoNotOptimize(matches);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * windows));
}
BENCHMARK(BM_CharClassWindows)->Arg(0)->Arg(1);

// The blank-separated pieces of the mixed text against "[\p{L}]{5,}", as
// the test-data writer tests them.
void BM_CharClassPieces(benchmark::State& state) {
  const auto pattern = CharClassPattern::run_of_at_least("\\p{L}", 5);
  const std::string& text = mixed_text();
  std::vector<std::string_view> pieces;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t blank = rest.find(' ');
    pieces.push_back(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  }
  for (auto _ : state) {
    std::size_t matches = 0;
    for (std::string_view piece : pieces) matches += pattern->is_match(piece);
    benchmark::DoNotOptimize(matches);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CharClassPieces);

// The code points of the mixed text, for the lookup benchmarks.
const std::vector<char32_t>& mixed_code_points() {
  static const std::vector<char32_t> points = [] {
    std::vector<char32_t> out;
    const std::string& text = mixed_text();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
      std::size_t length;
      out.push_back(decode_valid_utf8(p, end, &length));
      p += length;
    }
    return out;
  }();
  return points;
}

void BM_LookupTwoStage(benchmark::State& state) {
  const std::vector<char32_t>& points = mixed_code_points();
  for (auto _ : state) {
    unsigned sum = 0;
    for (char32_t c : points) sum += internal::unicode_properties(c);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_LookupTwoStage);

// The alternative layout: runs of equal property bytes as sorted ranges
// (derived here from the two-stage table), found by binary search.
void BM_LookupSortedRanges(benchmark::State& state) {
  std::vector<std::uint32_t> starts;
  std::vector<std::uint8_t> values;
  for (char32_t c = 0; c < internal::unicode16::kCodePointLimit; ++c) {
    const std::uint8_t p = internal::unicode_properties(c);
    if (values.empty() || values.back() != p) {
      starts.push_back(c);
      values.push_back(p);
    }
  }
  state.counters["ranges"] = static_cast<double>(starts.size());
  const std::vector<char32_t>& points = mixed_code_points();
  for (auto _ : state) {
    unsigned sum = 0;
    for (char32_t c : points) {
      const auto it = std::upper_bound(starts.begin(), starts.end(), c);
      sum += values[static_cast<std::size_t>(it - starts.begin()) - 1];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}
BENCHMARK(BM_LookupSortedRanges);

}  // namespace
}  // namespace tavelo
