// NgramSetKind: the two kinds of n-gram set a language has, its unique
// n-grams (found in no other language's training text) and its most common
// ones.
//
// A plain enumeration with two names per kind; the functions keep no state and
// run on any thread.
//
// Example:
//   std::string file = std::string(format_ngram_set_kind(NgramSetKind::kUnique)) +
//                      "-ngrams.fst";  // "unique-ngrams.fst"
#pragma once

#include <cstdint>
#include <string_view>

namespace tavelo {

enum class NgramSetKind : std::uint8_t { kUnique = 0, kMostCommon = 1 };

// "Unique" or "MostCommon".
std::string_view ngram_set_kind_name(NgramSetKind kind) noexcept;
// The display form, the name in lower case: "unique" or "mostcommon". The set
// file of a kind is named "{}-ngrams.fst" with this text in the placeholder.
std::string_view format_ngram_set_kind(NgramSetKind kind) noexcept;

}  // namespace tavelo
