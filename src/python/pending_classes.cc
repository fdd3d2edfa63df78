// Placeholder specifications of the classes whose methods live beside their
// logic in other folders: the builder, the detector and the four writers.
// Each gives the class its name, docstring and flags but no methods yet; the
// owner of a class replaces its function here by a definition in the class's
// own `*_py.cc` (same name, same docstring, plus its object layout and
// method table) and deletes the placeholder.
#include "python/binding.h"
#include "python/module.h"

namespace tavelo::py {
namespace {

PyTypeObject* methodless_type(const char* name, const char* doc) {
  PyType_Slot slots[] = {
      {Py_tp_doc, const_cast<char*>(doc)},
      {0, nullptr},
  };
  PyType_Spec spec = {
      name,
      static_cast<int>(sizeof(PyObject)),
      0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  return create_type(spec);
}

}  // namespace

// TEMPORARY until the value classes land.
PyTypeObject* create_confidence_value_type_object() {
  return methodless_type("tavelo.ConfidenceValue", "ConfidenceValue(language, value)\n--\n\n");
}
PyTypeObject* create_detection_result_type_object() {
  return methodless_type("tavelo.DetectionResult", "DetectionResult(start_index, end_index, word_count, language)\n--\n\n");
}
PyTypeObject* create_iso_code_639_1_type_object() {
  return methodless_type("tavelo.IsoCode639_1", "IsoCode639_1(s)\n--\n\n");
}
PyTypeObject* create_iso_code_639_3_type_object() {
  return methodless_type("tavelo.IsoCode639_3", "IsoCode639_3(s)\n--\n\n");
}
PyTypeObject* create_language_type_object() {
  return methodless_type("tavelo.Language", "Language(s)\n--\n\n");
}

PyTypeObject* create_language_detector_builder_type_object() {
  return methodless_type("tavelo.LanguageDetectorBuilder", kLanguageDetectorBuilderDoc);
}

PyTypeObject* create_language_detector_type_object() {
  return methodless_type("tavelo.LanguageDetector", kLanguageDetectorDoc);
}

PyTypeObject* create_language_model_files_writer_type_object() {
  return methodless_type("tavelo.LanguageModelFilesWriter", kLanguageModelFilesWriterDoc);
}

PyTypeObject* create_most_common_ngrams_writer_type_object() {
  return methodless_type("tavelo.MostCommonNgramsWriter", kMostCommonNgramsWriterDoc);
}

}  // namespace tavelo::py
