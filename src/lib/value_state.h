// The pickled state of the five value classes: `Language`, `IsoCode639_1`,
// `IsoCode639_3`, `ConfidenceValue` and `DetectionResult`.
//
// A state is one protocol-3 pickle of a plain Python value, so Python's pickle
// module can load it on its own: the member's pickle name (a str) for the
// three enumerations, a dict for the two records. Pickle names: a language's
// English name ("English"), a code's upper-case member name ("EN", "ENG").
//
//   Language.ENGLISH              80 03 58 07 00 00 00 "English" 2E
//   ConfidenceValue(ENGLISH, 0.5) 80 03 7D 28 X"language" X"English"
//                                 X"value" 47 3F E0 00 00 00 00 00 00 75 2E
//   DetectionResult(0, 5, 1, ENGLISH)
//                                 80 03 7D 28 X"start_index" 4A 00 00 00 00
//                                 X"end_index" 4A 05 00 00 00 X"word_count"
//                                 4A 01 00 00 00 X"language" X"English" 75 2E
// (X"..." is BINUNICODE: 58, the length in 4 bytes, the bytes.) Opcode layouts
// are in pickle_writer.h. States are 10 to 113 bytes; the writers reserve 128
// so the buffer never grows.
//
// Reading accepts any pickle of protocols 0 to 5 (pickle_decoder.h) whose value
// maps onto the class:
// - Enumeration member (also the `language` field of both records): a str
//   naming it; a tuple whose naming element is the first of a pair or else the
//   last (a str or bytes; the others are not looked at); a dict of exactly one
//   entry whose key names it; or an empty tuple, after which the name (str or
//   bytes) is the value of a further pickle that follows in the same bytes.
//   Naming is exact and case-sensitive.
// - Record: a dict whose keys are all str or bytes; keys equal to a field name
//   set that field (each at most once, all required), other entries are
//   ignored, but an integer outside the int64 range anywhere inside an ignored
//   value fails. Or a list, tuple, set or frozenset whose first elements are
//   the fields in state order (further elements are not looked at).
// - `value`: a float, or an int64 converted to the nearest double. Indices: an
//   int from 0 to 2^63 - 1. Booleans are never numbers here.
// - Nothing may follow the STOP of the last pickle read.
// No range or order check follows: a value above 1.0 or a start above the end
// is read as it is. The writers accept every uint64, but an index of 2^63 or
// more does not read back.
//
// Thread-safety: pure functions; each call builds and drops its own decoder.
//
// Example (a Python method's core):
//   std::string state = confidence_value_state({Language::kEnglish, 0.5});
//   std::optional<ConfidenceValue> back = confidence_value_from_state(state);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "language/iso_code.h"
#include "language/language.h"
#include "lib/pickle_decoder.h"
#include "lib/value_records.h"

namespace tavelo {

// --- Whole states: PROTO 3, the value, STOP. --------------------------------

std::string language_state(Language language);
std::string iso_code_639_1_state(IsoCode639_1 code);
std::string iso_code_639_3_state(IsoCode639_3 code);
std::string confidence_value_state(const ConfidenceValue& confidence);
std::string detection_result_state(const DetectionResult& result);

// The value a state holds, or nullopt when the bytes are no complete pickle,
// bytes follow its STOP, or the value breaks a mapping rule.
std::optional<Language> language_from_state(std::string_view state);
std::optional<IsoCode639_1> iso_code_639_1_from_state(std::string_view state);
std::optional<IsoCode639_3> iso_code_639_3_from_state(std::string_view state);
std::optional<ConfidenceValue> confidence_value_from_state(std::string_view state);
std::optional<DetectionResult> detection_result_from_state(std::string_view state);

// --- Writers: each appends one value (no PROTO, no STOP) to `out`. ----------

void serialize_language(Language language, std::string& out);
void serialize_iso_code_639_1(IsoCode639_1 code, std::string& out);
void serialize_iso_code_639_3(IsoCode639_3 code, std::string& out);
void serialize_detection_result(const DetectionResult& result, std::string& out);

// --- Readers, applied to a value the decoder produced. ----------------------
// `decoder` supplies the further pickle that an empty tuple asks for; values
// read from it stay valid, but views into the tree taken before do not.

// The member with exactly this pickle name, or the "no" value
// (`kNoLanguage`, `kNoIsoCode639_1`, `kNoIsoCode639_3`).
Language language_variant_from_str(std::string_view name);
IsoCode639_1 iso_code_639_1_variant_from_str(std::string_view name);
IsoCode639_3 iso_code_639_3_variant_from_str(std::string_view name);
// The same for a name given as bytes; bytes that are no UTF-8 name nothing.
Language language_variant_from_owned_bytes(std::string_view name);
IsoCode639_1 iso_code_639_1_variant_from_owned_bytes(std::string_view name);
IsoCode639_3 iso_code_639_3_variant_from_owned_bytes(std::string_view name);

enum class ConfidenceValueField { kLanguage, kValue, kIgnore };
enum class DetectionResultField { kStartIndex, kEndIndex, kWordCount, kLanguage, kIgnore };

// The field a dict key names (exact, case-sensitive), or kIgnore.
ConfidenceValueField confidence_value_field_from_str(std::string_view key);
DetectionResultField detection_result_field_from_str(std::string_view key);

// A record from its dict form, or from a sequence through the next pair.
std::optional<ConfidenceValue> deserialize_confidence_value(PickleDecoder& decoder,
                                                            PickleRef value);
std::optional<DetectionResult> deserialize_detection_result(PickleDecoder& decoder,
                                                            PickleRef value);
// A record from a list, tuple, set or frozenset: its first elements in state
// order.
std::optional<ConfidenceValue> confidence_value_from_sequence(PickleDecoder& decoder,
                                                              PickleRef value);
std::optional<DetectionResult> detection_result_from_sequence(PickleDecoder& decoder,
                                                              PickleRef value);

}  // namespace tavelo
