/*
 * Implements the set algebra and its lookup table. Every operation keeps `ranges_` sorted,
 * disjoint, non-touching and free of surrogates: `add` and `negate` pass their output through
 * `normalized`, while `intersect` merges two such lists in order. `subtract` and
 * `symmetric_difference` are built from `negate`, `intersect` and `add`, so they keep the same
 * rule. `CodePointTable` reads a finished set through `ranges()`.
 */
#include "constant/internal/code_point_set.h"

#include <algorithm>

namespace tavelo::internal {
namespace {

constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;

}  // namespace

std::vector<CodePointSet::Range> CodePointSet::normalized(std::vector<Range> ranges) {
  std::vector<Range> parts;
  parts.reserve(ranges.size() + 1);
  for (const Range& r : ranges) {
    // Reversed ranges are dropped as empty.
    if (r.first > r.last) continue;
    if (r.last < kSurrogateFirst || r.first > kSurrogateLast) {
      parts.push_back(r);
      continue;
    }
    // A range crossing the surrogates is split, e.g. {0xD000, 0xE000} becomes {0xD000, 0xD7FF} and
    // {0xE000, 0xE000}.
    if (r.first < kSurrogateFirst) parts.push_back({r.first, kSurrogateFirst - 1});
    if (r.last > kSurrogateLast) parts.push_back({kSurrogateLast + 1, r.last});
  }
  std::sort(parts.begin(), parts.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  std::vector<Range> out;
  out.reserve(parts.size());
  for (const Range& r : parts) {
    // The `+ 1` merges touching ranges as well, e.g. {0x41, 0x5A} and {0x5B, 0x60} become {0x41,
    // 0x60}; `last` is at most 0x10FFFF, so it cannot overflow.
    if (!out.empty() && r.first <= out.back().last + 1) {
      out.back().last = std::max(out.back().last, r.last);
    } else {
      out.push_back(r);
    }
  }
  return out;
}

CodePointSet CodePointSet::of(char32_t first, char32_t last) {
  CodePointSet set;
  set.ranges_ = normalized({{first, last}});
  return set;
}

CodePointSet CodePointSet::of(std::span<const class_tables::Range> ranges) {
  CodePointSet set;
  set.ranges_.reserve(ranges.size());
  // The generated tables are already normalized.
  for (const class_tables::Range& r : ranges) set.ranges_.push_back({r.first, r.last});
  return set;
}

void CodePointSet::add(const CodePointSet& other) {
  std::vector<Range> all = ranges_;
  all.insert(all.end(), other.ranges_.begin(), other.ranges_.end());
  ranges_ = normalized(std::move(all));
}

void CodePointSet::intersect(const CodePointSet& other) {
  std::vector<Range> out;
  std::size_t i = 0;
  std::size_t j = 0;
  // Two-pointer merge: the range that ends first cannot overlap any later range of the other list,
  // so only it advances. Both inputs are sorted and disjoint, so the output already is.
  while (i < ranges_.size() && j < other.ranges_.size()) {
    const Range& a = ranges_[i];
    const Range& b = other.ranges_[j];
    const char32_t first = std::max(a.first, b.first);
    const char32_t last = std::min(a.last, b.last);
    if (first <= last) out.push_back({first, last});
    if (a.last < b.last) {
      ++i;
    } else {
      ++j;
    }
  }
  ranges_ = std::move(out);
}

void CodePointSet::negate() {
  std::vector<Range> out;
  // `out` collects the gaps before, between and after the ranges.
  char32_t next = 0;
  for (const Range& r : ranges_) {
    if (r.first > next) out.push_back({next, r.first - 1});
    next = r.last + 1;
  }
  if (next <= kMaxCodePoint) out.push_back({next, kMaxCodePoint});
  // The gaps of a surrogate-free set include U+D800..U+DFFF, which `normalized` removes again.
  ranges_ = normalized(std::move(out));
}

void CodePointSet::subtract(const CodePointSet& other) {
  CodePointSet complement = other;
  complement.negate();
  intersect(complement);
}

void CodePointSet::symmetric_difference(const CodePointSet& other) {
  // The intersection must be taken before `add` changes `*this`; the result is (A ∪ B) minus (A ∩
  // B).
  CodePointSet both = *this;
  both.intersect(other);
  add(other);
  subtract(both);
}

CodePointTable::CodePointTable(const CodePointSet& set)
    : index_((kMaxCodePoint >> 8) + 1, 0), bits_(8, 0) {
  // Index value 0 selects words 0..3, which stay all zero, and value 1 selects words 4..7, which
  // are all ones.
  std::fill(bits_.begin() + 4, bits_.end(), ~std::uint64_t{0});
  for (const CodePointSet::Range& r : set.ranges()) {
    for (char32_t block = r.first >> 8; block <= (r.last >> 8); ++block) {
      const char32_t block_first = block << 8;
      const char32_t block_last = block_first + 255;
      // A block the range fully covers points at the shared full block. The ranges are disjoint,
      // so no later range touches that block again.
      if (r.first <= block_first && r.last >= block_last) {
        index_[block] = 1;
        continue;
      }
      // A partially covered block gets its own four words the first time; later ranges in the same
      // block reuse them.
      if (index_[block] == 0) {
        index_[block] = static_cast<std::uint16_t>(bits_.size() / 4);
        bits_.resize(bits_.size() + 4, 0);
      }
      std::uint64_t* words = &bits_[std::size_t{index_[block]} * 4];
      const char32_t last = std::min(r.last, block_last);
      for (char32_t c = std::max(r.first, block_first); c <= last; ++c) {
        // Bits 6..7 of `c` pick the word in the block and bits 0..5 pick the bit.
        words[(c >> 6) & 3] |= std::uint64_t{1} << (c & 63);
      }
    }
  }
}

}  // namespace tavelo::internal
