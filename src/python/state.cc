/*
 * Carries the library codec's pickled states over to the Python value classes. Each `*_state`
 * wraps the codec's bytes in a new `bytes` object through `new_bytes`, which throws `py::Error`
 * when it cannot allocate. Each `*_from_state` passes the view and the result through unchanged,
 * so an empty optional means the codec rejected the state.
 */
#include "python/state.h"

#include "lib/value_state.h"

namespace tavelo::py {

Owned language_state(Language language) { return new_bytes(tavelo::language_state(language)); }
Owned iso_code_639_1_state(IsoCode639_1 code) {
  return new_bytes(tavelo::iso_code_639_1_state(code));
}
Owned iso_code_639_3_state(IsoCode639_3 code) {
  return new_bytes(tavelo::iso_code_639_3_state(code));
}
Owned confidence_value_state(const ConfidenceValue& record) {
  return new_bytes(tavelo::confidence_value_state(record));
}
Owned detection_result_state(const DetectionResult& record) {
  return new_bytes(tavelo::detection_result_state(record));
}

// An empty result is where the record classes' `__setstate__` raises its "cannot unpickle"
// TypeError.
std::optional<Language> language_from_state(std::string_view state) {
  return tavelo::language_from_state(state);
}
std::optional<IsoCode639_1> iso_code_639_1_from_state(std::string_view state) {
  return tavelo::iso_code_639_1_from_state(state);
}
std::optional<IsoCode639_3> iso_code_639_3_from_state(std::string_view state) {
  return tavelo::iso_code_639_3_from_state(state);
}
std::optional<ConfidenceValue> confidence_value_from_state(std::string_view state) {
  return tavelo::confidence_value_from_state(state);
}
std::optional<DetectionResult> detection_result_from_state(std::string_view state) {
  return tavelo::detection_result_from_state(state);
}

}  // namespace tavelo::py
