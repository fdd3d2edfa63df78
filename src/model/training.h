// Model training: n-gram probability models from lines of text and the two
// places where transducers are built.
//
// `train_ngram_model` trains one n-gram length. The language model writer
// calls it for n = 1 to 5 in a row, each time with the absolute counts of the
// previous length (empty for n = 1), and joins the five probability maps. The
// value stored for an n-gram g is ln p as the bit pattern of a double:
//   n = 1 (or no lower-order counts):  p = count(g) / total of all counts
//   n >= 2:                            p = count(g) / count(g minus its last
//                                          character) at length n - 1
// Keys are the UTF-8 bytes of lower-cased n-grams whose every character lies
// in the caller's character class.
//
// Thread-safety: every function works on its arguments alone and may run on
// any thread; results are plain values owned by the caller.
//
// Example:
//   NgramCounts none;
//   TrainingNgramModel unigrams = train_ngram_model(lines, language, 1, "\\p{L}", none);
//   TrainingNgramModel bigrams =
//       train_ngram_model(lines, language, 2, "\\p{L}", unigrams.absolute_counts);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "language/language.h"
#include "model/fst_reader.h"
#include "ngram/ngram.h"

namespace tavelo {

// A transducer (`fst::Map` or `fst::Set`) together with the bytes it reads.
// Move-only: moving keeps the byte buffer in place, so the view stays valid.
template <class View>
class OwnedFst {
 public:
  // Opens bytes just written by the builder; bytes the reader refuses stop
  // with "called `Result::unwrap()` on an `Err` value: " and its error.
  explicit OwnedFst(std::vector<std::uint8_t> bytes);
  OwnedFst(OwnedFst&&) noexcept = default;
  OwnedFst& operator=(OwnedFst&&) noexcept = default;
  OwnedFst(const OwnedFst&) = delete;
  OwnedFst& operator=(const OwnedFst&) = delete;

  const View& view() const noexcept { return view_; }
  const std::vector<std::uint8_t>& bytes() const noexcept { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  View view_;
};

using OwnedFstMap = OwnedFst<fst::Map>;
using OwnedFstSet = OwnedFst<fst::Set>;
extern template class OwnedFst<fst::Map>;
extern template class OwnedFst<fst::Set>;

// Occurrences of each distinct n-gram of one length.
using NgramCounts = HashMap<OwnedNgram, std::uint32_t>;

// The result of training one n-gram length.
struct TrainingNgramModel {
  OwnedFstMap probability_map;  // n-gram -> bits of ln p
  Language language;            // carried for the writer, not used in training
  NgramCounts absolute_counts;  // read by the training of length n + 1
};

// Trains length `n` (1 to 5) over `lines`. Each line is lower-cased with the
// full Unicode mapping, and every window of n lower-cased characters whose
// characters all lie in `char_class` (regular-expression class syntax such as
// "\p{L}" or "a-zäöü", tested as the pattern "^[{}]+$") is counted.
// `lower_order_counts` are the absolute counts of length n - 1 over the same
// lines and class; empty for n = 1.
// Stops with "The character class '{}' cannot be compiled to a valid regular
// expression" before reading any line when the pattern does not compile, and
// with "called `Option::unwrap()` on a `None` value" when an n-gram's prefix
// is missing from non-empty `lower_order_counts`.
TrainingNgramModel train_ngram_model(std::span<const std::string> lines, Language language,
                                     std::size_t n, std::string_view char_class,
                                     const NgramCounts& lower_order_counts);

// A map from the keys to the bit patterns of the doubles (reinterpreted, not
// converted). Keys are sorted by unsigned bytes first (stable); a repeated key
// stops with "called `Result::unwrap()` on an `Err` value: " and the builder's
// error.
OwnedFstMap fst_map_from_pairs(std::vector<std::pair<std::string, double>> pairs);

// A set of the keys, sorted by unsigned bytes; repeated keys are stored once.
OwnedFstSet fst_set_from_keys(std::vector<std::string> keys);

}  // namespace tavelo
