// The Unicode 16.0 sets and names that user character classes are resolved
// against (`\p{Greek}`, `\p{gc=Lu}`, `\p{scx=Greek}`, `\p{age=3.0}`,
// `\p{wb=ALetter}`, `\p{Alphabetic}`, ...). The data is generated into
// class_tables_data.cc by tools/property_tables/generate_classes.mjs.
//
// Layout: every set of every family is a slice of one array of inclusive
// code-point ranges, sorted, disjoint and not touching; surrogates are never
// members. A family lists its canonical values (a value may lack a set: a
// property that classes do not support, the surrogate category, a script
// without characters of its own) and, sorted by key, the loose keys that lead
// to them: every alias in lower case without blanks, '_' and '-'.
//
// kPropertyName holds every property of the character database; the binary
// ones that a class can name carry their set. kAge holds its values in
// version order, each with the characters that version added; a query for a
// version takes the union of it and all earlier ones. kScriptExtensions
// shares kScript's values and keys.
//
// Thread-safety: constant data.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tavelo::internal::class_tables {

struct Range {
  std::uint32_t first;
  std::uint32_t last;  // inclusive
};

struct Value {
  std::string_view name;  // canonical (long) name
  std::uint32_t offset;   // first range in kRanges
  std::uint32_t count;    // number of ranges
  bool has_set;
};

struct Alias {
  std::string_view key;  // loose key, see above
  std::uint16_t value;   // index into the family's values
};

struct Family {
  std::span<const Value> values;
  std::span<const Alias> aliases;
};

extern const std::span<const Range> kRanges;
extern const Family kPropertyName;
extern const Family kGeneralCategory;
extern const Family kScript;
extern const Family kScriptExtensions;
extern const Family kAge;
extern const Family kGraphemeClusterBreak;
extern const Family kWordBreak;
extern const Family kSentenceBreak;

}  // namespace tavelo::internal::class_tables
