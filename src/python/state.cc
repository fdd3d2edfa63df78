// Adapter between the Python classes and the library's pickle codec.
// TEMPORARY: the codec has not landed yet; every state operation fails.
#include "python/state.h"

namespace tavelo::py {
namespace {

[[noreturn]] void no_codec(const char* name) {
  raise(PyExc_TypeError, std::string("cannot pickle 'tavelo.") + name + "' object");
}

}  // namespace

Owned language_state(Language) { no_codec("Language"); }
Owned iso_code_639_1_state(IsoCode639_1) { no_codec("IsoCode639_1"); }
Owned iso_code_639_3_state(IsoCode639_3) { no_codec("IsoCode639_3"); }
Owned confidence_value_state(const ConfidenceValueFields&) { no_codec("ConfidenceValue"); }
Owned detection_result_state(const DetectionResultFields&) { no_codec("DetectionResult"); }

std::optional<Language> language_from_state(std::string_view) { return std::nullopt; }
std::optional<IsoCode639_1> iso_code_639_1_from_state(std::string_view) { return std::nullopt; }
std::optional<IsoCode639_3> iso_code_639_3_from_state(std::string_view) { return std::nullopt; }
std::optional<ConfidenceValueFields> confidence_value_from_state(std::string_view) {
  return std::nullopt;
}
std::optional<DetectionResultFields> detection_result_from_state(std::string_view) {
  return std::nullopt;
}

}  // namespace tavelo::py
