// Placeholder specifications of the classes whose methods live beside their
// logic in other folders: the builder, the detector and the four writers.
// Each gives the class its name, docstring and flags but no methods yet; the
// owner of a class replaces its function here by a definition in the class's
// own `src/<folder>/*_py.cc` (same name, same docstring, plus its object
// layout and method table); the build then leaves the placeholder out.
#include "python/binding.h"
#include "python/module.h"

namespace tavelo::py {
namespace {

// Unused once every class above is provided by its owner.
[[maybe_unused]] PyTypeObject* methodless_type(const char* name, const char* doc) {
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

#ifndef TAVELO_PY_PROVIDES_LANGUAGE_DETECTOR_BUILDER
PyTypeObject* create_language_detector_builder_type_object() {
  return methodless_type("tavelo.LanguageDetectorBuilder", kLanguageDetectorBuilderDoc);
}
#endif

#ifndef TAVELO_PY_PROVIDES_LANGUAGE_DETECTOR
PyTypeObject* create_language_detector_type_object() {
  return methodless_type("tavelo.LanguageDetector", kLanguageDetectorDoc);
}
#endif

#ifndef TAVELO_PY_PROVIDES_LANGUAGE_MODEL_FILES_WRITER
PyTypeObject* create_language_model_files_writer_type_object() {
  return methodless_type("tavelo.LanguageModelFilesWriter", kLanguageModelFilesWriterDoc);
}
#endif

#ifndef TAVELO_PY_PROVIDES_TEST_DATA_FILES_WRITER
PyTypeObject* create_test_data_files_writer_type_object() {
  return methodless_type("tavelo.TestDataFilesWriter", kTestDataFilesWriterDoc);
}
#endif

#ifndef TAVELO_PY_PROVIDES_UNIQUE_NGRAMS_WRITER
PyTypeObject* create_unique_ngrams_writer_type_object() {
  return methodless_type("tavelo.UniqueNgramsWriter", kUniqueNgramsWriterDoc);
}
#endif

#ifndef TAVELO_PY_PROVIDES_MOST_COMMON_NGRAMS_WRITER
PyTypeObject* create_most_common_ngrams_writer_type_object() {
  return methodless_type("tavelo.MostCommonNgramsWriter", kMostCommonNgramsWriterDoc);
}
#endif

}  // namespace tavelo::py
