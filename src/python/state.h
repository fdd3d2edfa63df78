// The pickled states of the value classes as the Python classes use them:
// `*_state` returns the bytes of `__getstate__` as a new `bytes` object,
// `*_from_state` reads a state back and gives nothing when it cannot be read.
// The bytes and the accepted forms are those of the library's codec
// (lib/value_state.h); this file only carries them across.
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include <optional>
#include <string_view>

#include "language/iso_code.h"
#include "language/language.h"
#include "lib/value_records.h"
#include "python/py.h"

namespace tavelo::py {

Owned language_state(Language language);
Owned iso_code_639_1_state(IsoCode639_1 code);
Owned iso_code_639_3_state(IsoCode639_3 code);
Owned confidence_value_state(const ConfidenceValue& record);
Owned detection_result_state(const DetectionResult& record);

std::optional<Language> language_from_state(std::string_view state);
std::optional<IsoCode639_1> iso_code_639_1_from_state(std::string_view state);
std::optional<IsoCode639_3> iso_code_639_3_from_state(std::string_view state);
std::optional<ConfidenceValue> confidence_value_from_state(std::string_view state);
std::optional<DetectionResult> detection_result_from_state(std::string_view state);

}  // namespace tavelo::py
