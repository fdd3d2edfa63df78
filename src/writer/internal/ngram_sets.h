// Reading a language's probability model from a data tree and building
// transducer sets, for the two n-gram set writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "file/data_source.h"
#include "language/language.h"

namespace tavelo::internal {

// Every key of the language's "ngrams.fst" in `source`, ascending; false
// when the tree has no such file. A file that the transducer reader refuses,
// or that turns out damaged while its keys are read, stops with
// "called `Result::unwrap()` on an `Err` value: " and the reader's error.
bool read_probability_model_keys(const DataSource& source, Language language,
                                 std::vector<std::string>* keys);

// The bytes of a transducer set of `keys`, which must be ascending and
// distinct.
std::vector<std::uint8_t> fst_set_from_sorted_keys(const std::vector<std::string>& keys);

}  // namespace tavelo::internal
