// The pickled states of the value classes, as the Python classes use them:
// `*_state` returns the bytes of `__getstate__`, `*_from_state` reads a state
// back and gives nothing when it cannot be read.
//
// The bytes and the accepted forms are those of the library's pickle codec
// (src/lib); this file only adapts it to the Python objects.
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "language/iso_code.h"
#include "language/language.h"
#include "python/py.h"

namespace tavelo::py {

struct ConfidenceValueFields {
  Language language;
  double value;
};

struct DetectionResultFields {
  std::uint64_t start_index;
  std::uint64_t end_index;
  std::uint64_t word_count;
  Language language;
};

Owned language_state(Language language);
Owned iso_code_639_1_state(IsoCode639_1 code);
Owned iso_code_639_3_state(IsoCode639_3 code);
Owned confidence_value_state(const ConfidenceValueFields& fields);
Owned detection_result_state(const DetectionResultFields& fields);

std::optional<Language> language_from_state(std::string_view state);
std::optional<IsoCode639_1> iso_code_639_1_from_state(std::string_view state);
std::optional<IsoCode639_3> iso_code_639_3_from_state(std::string_view state);
std::optional<ConfidenceValueFields> confidence_value_from_state(std::string_view state);
std::optional<DetectionResultFields> detection_result_from_state(std::string_view state);

}  // namespace tavelo::py
