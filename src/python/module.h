// The module `tavelo`: its eleven classes, their once-built type objects and
// the makers of their objects.
//
// Every class is a heap type built from its `PyType_Spec` once per process,
// when the module registers it, and kept for the life of the process. The
// accessors below return that type (borrowed); called before registration
// they build it then. A class's type spec comes from its
// `create_<class>_type_object` function: base `object`, no subclassing, no
// instance dictionary, no weak references, no cyclic GC; the six classes that
// Python must not call carry `Py_TPFLAGS_DISALLOW_INSTANTIATION`.
//
// Each class defines `create_<class>_type_object` in its own file of this
// folder (the builder, detector and writer classes take their docstring
// below, beside their object layout and method table there).
//
// Thread-safety: call with the interpreter lock held.
#pragma once

#include "python/py.h"

namespace tavelo::py {

// Type builders, one per class (new strong reference kept by the holder;
// throw `Error` on failure).
PyTypeObject* create_confidence_value_type_object();
PyTypeObject* create_detection_result_type_object();
PyTypeObject* create_iso_code_639_1_type_object();
PyTypeObject* create_iso_code_639_3_type_object();
PyTypeObject* create_language_type_object();
PyTypeObject* create_language_detector_builder_type_object();
PyTypeObject* create_language_detector_type_object();
PyTypeObject* create_language_model_files_writer_type_object();
PyTypeObject* create_test_data_files_writer_type_object();
PyTypeObject* create_unique_ngrams_writer_type_object();
PyTypeObject* create_most_common_ngrams_writer_type_object();

// The built types (borrowed; throw `Error` when a first build fails).
PyTypeObject* confidence_value_type();
PyTypeObject* detection_result_type();
PyTypeObject* iso_code_639_1_type();
PyTypeObject* iso_code_639_3_type();
PyTypeObject* language_type();
PyTypeObject* language_detector_builder_type();
PyTypeObject* language_detector_type();
PyTypeObject* language_model_files_writer_type();
PyTypeObject* test_data_files_writer_type();
PyTypeObject* unique_ngrams_writer_type();
PyTypeObject* most_common_ngrams_writer_type();

// Class docstrings of the classes without a constructor (no signature head).
inline constexpr const char kLanguageDetectorBuilderDoc[] =
    "This struct configures and creates an instance of [LanguageDetector].";
inline constexpr const char kLanguageDetectorDoc[] =
    "This struct detects the language of text.\n"
    "\n"
    "A single instance of [`LanguageDetector`] can be used safely in\n"
    "multiple threads. Multiple instances of [`LanguageDetector`] share\n"
    "thread-safe access to the language models, so every language model\n"
    "is loaded into memory just once, no matter how many instances of\n"
    "[`LanguageDetector`] have been\n"
    "created.";
inline constexpr const char kLanguageModelFilesWriterDoc[] =
    "This struct creates language model files and writes them to a directory.";
inline constexpr const char kTestDataFilesWriterDoc[] =
    "This struct creates test data files for accuracy report generation\n"
    "and writes them to a directory.";
inline constexpr const char kUniqueNgramsWriterDoc[] =
    "This struct determines ngrams being unique to any specific language\n"
    "and writes them to a directory.";
inline constexpr const char kMostCommonNgramsWriterDoc[] =
    "This struct determines the most common ngrams for each supported language\n"
    "and writes them to a directory.";

// The name under which the module registers its classes ("tavelo.<Class>").
inline constexpr const char kModuleName[] = "tavelo";

}  // namespace tavelo::py
