// Transducer lookups against a hash map, building speed, and the single-walk
// longest-prefix lookup against separate exact lookups.
//
// The map holds every 1-, 2- and 3-character string over a 100-letter
// alphabet (ASCII letters, space, Latin letters with diacritics): 1,010,100
// keys, the shape of an n-gram model. Values are bits of negative doubles, as
// log-probabilities are. Probes are a shuffled half-present, half-absent mix.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/hash.h"
#include "model/fst_builder.h"
#include "model/fst_reader.h"

namespace tavelo::fst {
namespace {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// 100 letters: space, a-z, and 73 letters from U+00E0 on (two UTF-8 bytes).
std::vector<std::string> alphabet() {
  std::vector<std::string> letters;
  letters.emplace_back(" ");
  for (char32_t c = 'a'; c <= 'z'; ++c) append_utf8(letters.emplace_back(), c);
  for (char32_t c = 0xE0; letters.size() < 100; ++c) {
    if (c == 0xF7) continue;  // division sign
    append_utf8(letters.emplace_back(), c);
  }
  return letters;
}

// Letters never in the map, for absent probes.
std::vector<std::string> foreign_letters() {
  std::vector<std::string> letters;
  for (char32_t c = 0x3B1; c < 0x3B1 + 20; ++c) append_utf8(letters.emplace_back(), c);
  return letters;
}

std::uint64_t log_prob_bits(std::uint64_t seed) {
  const double ln_p = -1.0 - static_cast<double>(seed % 100000) / 7919.0;
  return std::bit_cast<std::uint64_t>(ln_p);
}

struct Data {
  std::vector<std::pair<std::string, std::uint64_t>> entries;  // sorted by bytes
  std::vector<std::uint8_t> file;
  std::vector<std::string> probes;          // 3 characters, half present
  std::vector<std::string> backoff_probes;  // 3 characters, known to 3, 2 or 1 of them
};

const Data& data() {
  static const Data d = [] {
    Data d;
    const auto letters = alphabet();
    const auto foreign = foreign_letters();
    std::mt19937_64 rng(42);
    for (const auto& a : letters) {
      d.entries.emplace_back(a, 0);
      for (const auto& b : letters) {
        d.entries.emplace_back(a + b, 0);
        for (const auto& c : letters) d.entries.emplace_back(a + b + c, 0);
      }
    }
    std::sort(d.entries.begin(), d.entries.end());
    for (auto& e : d.entries) e.second = log_prob_bits(rng());
    MapBuilder builder;
    for (const auto& [key, value] : d.entries) builder.insert(key, value);
    d.file = std::move(builder).finish();

    auto pick = [&](const std::vector<std::string>& from) -> const std::string& { return from[rng() % from.size()]; };
    for (int i = 0; i < (1 << 16); ++i) {
      std::string probe = pick(letters) + pick(letters) + pick(letters);
      if (i % 2 == 1) {
        std::string parts[3] = {pick(letters), pick(letters), pick(letters)};
        parts[rng() % 3] = pick(foreign);
        probe = parts[0] + parts[1] + parts[2];
      }
      d.probes.push_back(probe);
      // Back-off: a third fully known, a third known to two characters, a
      // third to one.
      const std::string& second = i % 3 == 2 ? pick(foreign) : pick(letters);
      const std::string& third = i % 3 == 0 ? pick(letters) : pick(foreign);
      d.backoff_probes.push_back(pick(letters) + second + third);
    }
    std::shuffle(d.probes.begin(), d.probes.end(), rng);
    return d;
  }();
  return d;
}

void BM_FstGet(benchmark::State& state) {
  const Data& d = data();
  const Map map = *Map::open(std::span<const std::uint8_t>(d.file));
  const std::size_t mask = static_cast<std::size_t>(state.range(0)) - 1;
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto value = map.get(d.probes[i++ & mask]);
    found += value.has_value();
    benchmark::DoNotOptimize(value);
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.counters["file_MB"] = static_cast<double>(d.file.size()) / 1e6;
}
// Arg: how many distinct probes cycle; 16 stay in cache and show the decoding
// cost alone, 65536 spread over the whole map as detection does.
BENCHMARK(BM_FstGet)->Arg(16)->Arg(1 << 16);

void BM_HashMapGet(benchmark::State& state) {
  const Data& d = data();
  HashMap<std::string, std::uint64_t> map;
  map.reserve(d.entries.size());
  for (const auto& [key, value] : d.entries) map.emplace(key, value);
  const std::size_t mask = static_cast<std::size_t>(state.range(0)) - 1;
  std::size_t i = 0, found = 0;
  for (auto _ : state) {
    const auto it = map.find(std::string_view(d.probes[i++ & mask]));
    found += it != map.end();
    benchmark::DoNotOptimize(it);
  }
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HashMapGet)->Arg(16)->Arg(1 << 16);

void BM_FstBuild(benchmark::State& state) {
  const Data& d = data();
  for (auto _ : state) {
    MapBuilder builder;
    for (const auto& [key, value] : d.entries) builder.insert(key, value);
    auto file = std::move(builder).finish();
    benchmark::DoNotOptimize(file.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * d.entries.size()));
}
BENCHMARK(BM_FstBuild)->Unit(benchmark::kMillisecond);

// Sorted probes, as a caller that sorts its n-grams first would look them up:
// resuming from the shared prefix (Arg 1) against walks from the root (Arg 0).
void BM_SortedGet(benchmark::State& state) {
  const Data& d = data();
  const Map map = *Map::open(std::span<const std::uint8_t>(d.file));
  static const std::vector<std::string> sorted = [&] {
    std::vector<std::string> v = d.probes;
    std::sort(v.begin(), v.end());
    return v;
  }();
  Cursor cursor(map.raw());
  const bool resume = state.range(0) == 1;
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& probe = sorted[i++ & 0xFFFF];
    benchmark::DoNotOptimize(resume ? cursor.get(probe) : map.get(probe));
  }
}
BENCHMARK(BM_SortedGet)->Arg(0)->Arg(1);

void BM_LongestPrefixWalk(benchmark::State& state) {
  const Data& d = data();
  const Map map = *Map::open(std::span<const std::uint8_t>(d.file));
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(map.longest_prefix_match(d.backoff_probes[i++ & 0xFFFF]));
}
BENCHMARK(BM_LongestPrefixWalk);

// The same answer from up to three exact lookups, longest first.
void BM_LongestPrefixByExactLookups(benchmark::State& state) {
  const Data& d = data();
  const Map map = *Map::open(std::span<const std::uint8_t>(d.file));
  std::size_t i = 0;
  for (auto _ : state) {
    std::string_view probe = d.backoff_probes[i++ & 0xFFFF];
    std::optional<PrefixMatch> result;
    while (!probe.empty()) {
      if (auto v = map.get(probe)) {
        result = PrefixMatch{probe.size(), *v};
        break;
      }
      // Drop the last character.
      std::size_t cut = probe.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(probe[cut]) & 0xC0) == 0x80) --cut;
      probe = probe.substr(0, cut);
    }
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_LongestPrefixByExactLookups);

}  // namespace
}  // namespace tavelo::fst
