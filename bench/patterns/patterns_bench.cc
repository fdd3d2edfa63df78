// Throughput of the word pattern on mixed-script text: the hand-written
// scanner against the same pattern run by ICU's regular-expression engine,
// plus the other per-text steps of detection (token pattern, lower-casing,
// trimming) and the property lookup itself (two-stage table against a
// binary search over sorted ranges).
//
// Run: build/bench/patterns/patterns_bench
#include <benchmark/benchmark.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

std::unique_ptr<icu::RegexPattern> compile_icu(std::string_view source) {
  UParseError parse_error{};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> pattern(icu::RegexPattern::compile(
      icu::UnicodeString::fromUTF8(icu::StringPiece(source.data(),
                                                    static_cast<std::int32_t>(source.size()))),
      0, parse_error, status));
  if (U_FAILURE(status)) std::abort();
  return pattern;
}

// ICU on the same UTF-8 bytes (through a UText), as a caller holding UTF-8
// would run it.
void BM_WordIcuUtf8(benchmark::State& state) {
  const std::string& text = mixed_text();
  const auto pattern = compile_icu(word_regex().source());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
  std::size_t icu_words = 0;
  for (auto _ : state) {
    UText input = UTEXT_INITIALIZER;
    utext_openUTF8(&input, text.data(), static_cast<std::int64_t>(text.size()), &status);
    matcher->reset(&input);
    std::size_t words = 0;
    while (matcher->find(status)) ++words;
    utext_close(&input);
    benchmark::DoNotOptimize(words);
    icu_words = words;
  }
  // Both engines must see the same words, or the comparison means nothing.
  if (icu_words != word_regex().count_matches(text)) {
    state.SkipWithError("ICU and the scanner disagree on the word count");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WordIcuUtf8);

// ICU on text converted to UTF-16 beforehand (conversion not timed): ICU's
// fastest case, for reference. Bytes are counted in UTF-8.
void BM_WordIcuUtf16(benchmark::State& state) {
  const std::string& text = mixed_text();
  const icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(text);
  const auto pattern = compile_icu(word_regex().source());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(utf16, status));
  for (auto _ : state) {
    matcher->reset(utf16);
    std::size_t words = 0;
    while (matcher->find(status)) ++words;
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_WordIcuUtf16);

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

// The code points of the mixed text, for the lookup benchmarks.
const std::vector<char32_t>& mixed_code_points() {
  static const std::vector<char32_t> points = [] {
    std::vector<char32_t> out;
    const icu::UnicodeString utf16 = icu::UnicodeString::fromUTF8(mixed_text());
    for (std::int32_t i = 0; i < utf16.length(); i = utf16.moveIndex32(i, 1)) {
      out.push_back(static_cast<char32_t>(utf16.char32At(i)));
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
