// The Python objects of the value classes as other folders use them: the
// makers of new objects and the type tests of arguments.
//
// Makers return a new reference or throw `py::Error` (allocation failure).
// Downcasts accept an object of the class or a subclass and read its value;
// otherwise they throw `py::CastError` with the cast text naming the
// expected class, which the caller turns into its argument error:
//
//   std::vector<Language> languages;
//   for (PyObject* item : items) {
//     try {
//       languages.push_back(py::downcast_language(item));
//     } catch (const py::CastError& failure) {
//       py::raise_argument_error("languages", failure.text);
//     }
//   }
//
// `extract_language_argument` does both steps for a single argument.
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include <cstdint>
#include <string>

#include "language/iso_code.h"
#include "language/language.h"
#include "lib/value_records.h"
#include "python/py.h"

namespace tavelo::py {

Owned create_language_object(Language language);
Owned create_iso_code_639_1_object(IsoCode639_1 code);
Owned create_iso_code_639_3_object(IsoCode639_3 code);
// The records (lib/value_records.h); a `DetectionResult` handed to Python
// holds character offsets (lib/char_offsets.h converts byte offsets).
Owned create_confidence_value_object(const ConfidenceValue& record);
Owned create_detection_result_object(const DetectionResult& record);

Language downcast_language(PyObject* object);
IsoCode639_1 downcast_iso_code_639_1(PyObject* object);
IsoCode639_3 downcast_iso_code_639_3(PyObject* object);

// The member name of a language ("ENGLISH"): its English name in upper case.
std::string upper_case_language_name(Language language);

// The downcast, failing with TypeError "argument '{argument}': {cast text}".
Language extract_language_argument(PyObject* object, const char* argument);
IsoCode639_1 extract_iso_code_639_1_argument(PyObject* object, const char* argument);
IsoCode639_3 extract_iso_code_639_3_argument(PyObject* object, const char* argument);

}  // namespace tavelo::py
