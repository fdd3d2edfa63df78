// Sets of Unicode scalar values, the compiled form of a character class.
//
//   CodePointSet   sorted, disjoint, non-touching inclusive ranges with the
//                  set operations of class syntax (union, intersection,
//                  difference, symmetric difference, complement). Surrogates
//                  (U+D800..U+DFFF) are never members: no UTF-8 text holds
//                  them, and a complement leaves them out.
//   CodePointTable a two-stage bitmap over a set for testing one code point
//                  in constant time: kIndex[c >> 8] names a 256-bit block;
//                  block 0 is empty and block 1 full, so only blocks that the
//                  set cuts through take memory (about 32 bytes each, a few
//                  hundred for the largest classes).
//
// Thread-safety: both are plain values; a const one may be read by any
// number of threads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "constant/internal/class_tables.h"

namespace tavelo::internal {

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

class CodePointSet {
 public:
  struct Range {
    char32_t first;
    char32_t last;  // inclusive
    friend bool operator==(const Range&, const Range&) = default;
  };

  CodePointSet() = default;
  static CodePointSet of(char32_t first, char32_t last);
  static CodePointSet of(std::span<const class_tables::Range> ranges);

  void add(const CodePointSet& other);
  void intersect(const CodePointSet& other);
  void subtract(const CodePointSet& other);
  void symmetric_difference(const CodePointSet& other);
  void negate();

  const std::vector<Range>& ranges() const noexcept { return ranges_; }
  bool empty() const noexcept { return ranges_.empty(); }

 private:
  // Sorts `ranges`, removes surrogates and merges overlapping or touching
  // ranges.
  static std::vector<Range> normalized(std::vector<Range> ranges);

  std::vector<Range> ranges_;
};

class CodePointTable {
 public:
  explicit CodePointTable(const CodePointSet& set);

  bool contains(char32_t c) const noexcept {
    if (c > kMaxCodePoint) return false;
    const std::uint64_t word = bits_[std::size_t{index_[c >> 8]} * 4 + ((c >> 6) & 3)];
    return ((word >> (c & 63)) & 1) != 0;
  }

 private:
  std::vector<std::uint16_t> index_;  // one entry per 256 code points
  std::vector<std::uint64_t> bits_;   // four words per block
};

}  // namespace tavelo::internal
