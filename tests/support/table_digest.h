// A check value for a constant table: its number of rows and a 64-bit FNV-1a
// digest of the rows' text, one row a line, in a fixed order.
//
// A test builds the rows through the public functions that read the table
// and compares both numbers with the values pinned beside it. Two cells
// swapped (the ISO codes of two languages), a row given to another language
// or a cell changed then fails, without restating the table line by line.
// When a table changes on purpose, the failing test prints the new values.
//
//   TableDigest digest;
//   for (...) digest.add_row(name + " " + code);
//   EXPECT_EQ(digest.check_value(), "75 rows, 1f0e...");
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tavelo::testing_support {

class TableDigest {
 public:
  void add_row(std::string_view row) {
    for (const char c : row) mix(static_cast<unsigned char>(c));
    mix('\n');
    ++rows_;
  }

  // "<rows> rows, <16 hex digits>"
  std::string check_value() const {
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash_));
    return std::to_string(rows_) + " rows, " + hex;
  }

 private:
  void mix(unsigned char byte) {
    hash_ ^= byte;
    hash_ *= 0x100000001b3ull;  // the 64-bit FNV prime
  }

  std::uint64_t hash_ = 0xcbf29ce484222325ull;  // the 64-bit FNV offset basis
  std::size_t rows_ = 0;
};

}  // namespace tavelo::testing_support
