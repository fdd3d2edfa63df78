// Resolution of the Unicode classes a character class can name.
//
//   \pX, \p{Name}    a binary property (`Alphabetic`, `White_Space`,
//                    `Lower`, ...), else a general category (`L`, `Lu`,
//                    `Letter`, `punct`, `digit`, plus `Any`, `ASCII`,
//                    `Assigned`), else a script (`Greek`, `Grek`). The short
//                    names `cf`, `sc` and `lc` skip the property step, so they
//                    are the categories Format, Currency_Symbol and
//                    Cased_Letter.
//   \p{prop=value}   with `=`, `:` or `!=` (negation): General_Category,
//                    Script, Script_Extensions, Age (cumulative: every
//                    character assigned up to that version),
//                    Grapheme_Cluster_Break, Word_Break, Sentence_Break.
// Names match loosely: case does not count, nor ASCII blanks, '_' and '-',
// nor a leading "is"; characters outside ASCII are dropped. Data: Unicode
// 16.0 (class_tables.h).
//
// Thread-safety: pure functions over constant tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "constant/internal/code_point_set.h"

namespace tavelo::internal {

inline constexpr std::string_view kPropertyNotFound = "Unicode property not found";
inline constexpr std::string_view kPropertyValueNotFound = "Unicode property value not found";

struct PropertyLookup {
  std::optional<CodePointSet> set;
  std::string_view error;  // one of the two messages above when `set` is absent
};

// `\p{name}` and the one-letter `\pX`.
PropertyLookup property_class(std::string_view name);
// `\p{name=value}` (the negation of `!=` is the caller's).
PropertyLookup property_value_class(std::string_view name, std::string_view value);

// `\d`, `\s` and `\w`: decimal digits, White_Space, and word characters
// (Alphabetic, marks, decimal digits, connector punctuation, Join_Control).
const CodePointSet& decimal_digit_class();
const CodePointSet& white_space_class();
const CodePointSet& word_class();

// The loose form of a property name or value, as described above.
std::string loose_name(std::string_view name);

}  // namespace tavelo::internal
