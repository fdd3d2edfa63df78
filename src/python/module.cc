// Module initialisation: `PyInit_tavelo` and the registration of the eleven
// classes.
#include "python/module.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "python/binding.h"

namespace tavelo::py {

PyTypeObject* create_type(PyType_Spec& spec) {
  PyObject* type = PyType_FromSpec(&spec);
  if (type == nullptr) throw Error{};
  return reinterpret_cast<PyTypeObject*>(type);
}

namespace {

// A type holder: built on the first request, kept until the process ends.
// A failed build leaves it empty, so a later import tries again.
PyTypeObject* built(PyTypeObject*& holder, PyTypeObject* (*build)()) {
  if (holder == nullptr) holder = build();
  return holder;
}

PyTypeObject* confidence_value_holder = nullptr;
PyTypeObject* detection_result_holder = nullptr;
PyTypeObject* iso_code_639_1_holder = nullptr;
PyTypeObject* iso_code_639_3_holder = nullptr;
PyTypeObject* language_holder = nullptr;
PyTypeObject* language_detector_builder_holder = nullptr;
PyTypeObject* language_detector_holder = nullptr;
PyTypeObject* language_model_files_writer_holder = nullptr;
PyTypeObject* test_data_files_writer_holder = nullptr;
PyTypeObject* unique_ngrams_writer_holder = nullptr;
PyTypeObject* most_common_ngrams_writer_holder = nullptr;

}  // namespace

PyTypeObject* confidence_value_type() {
  return built(confidence_value_holder, create_confidence_value_type_object);
}
PyTypeObject* detection_result_type() {
  return built(detection_result_holder, create_detection_result_type_object);
}
PyTypeObject* iso_code_639_1_type() {
  return built(iso_code_639_1_holder, create_iso_code_639_1_type_object);
}
PyTypeObject* iso_code_639_3_type() {
  return built(iso_code_639_3_holder, create_iso_code_639_3_type_object);
}
PyTypeObject* language_type() { return built(language_holder, create_language_type_object); }
PyTypeObject* language_detector_builder_type() {
  return built(language_detector_builder_holder, create_language_detector_builder_type_object);
}
PyTypeObject* language_detector_type() {
  return built(language_detector_holder, create_language_detector_type_object);
}
PyTypeObject* language_model_files_writer_type() {
  return built(language_model_files_writer_holder,
               create_language_model_files_writer_type_object);
}
PyTypeObject* test_data_files_writer_type() {
  return built(test_data_files_writer_holder, create_test_data_files_writer_type_object);
}
PyTypeObject* unique_ngrams_writer_type() {
  return built(unique_ngrams_writer_holder, create_unique_ngrams_writer_type_object);
}
PyTypeObject* most_common_ngrams_writer_type() {
  return built(most_common_ngrams_writer_holder, create_most_common_ngrams_writer_type_object);
}

namespace {

struct ClassEntry {
  const char* name;
  PyTypeObject* (*type)();
};

// The order of registration, which is also the order of `__all__`.
constexpr ClassEntry kClasses[] = {
    {"ConfidenceValue", confidence_value_type},
    {"DetectionResult", detection_result_type},
    {"IsoCode639_1", iso_code_639_1_type},
    {"IsoCode639_3", iso_code_639_3_type},
    {"Language", language_type},
    {"LanguageDetectorBuilder", language_detector_builder_type},
    {"LanguageDetector", language_detector_type},
    {"LanguageModelFilesWriter", language_model_files_writer_type},
    {"TestDataFilesWriter", test_data_files_writer_type},
    {"UniqueNgramsWriter", unique_ngrams_writer_type},
    {"MostCommonNgramsWriter", most_common_ngrams_writer_type},
};

// Builds the class's type; a failure becomes RuntimeError "An error occurred
// while initializing class {}" whose cause is the underlying exception.
PyTypeObject* initialized_type(const ClassEntry& entry) {
  try {
    return entry.type();
  } catch (const Error&) {
    PyObject* cause = PyErr_GetRaisedException();
    const std::string message =
        std::string("An error occurred while initializing class ") + entry.name;
    PyObject* error = PyObject_CallFunction(PyExc_RuntimeError, "s", message.c_str());
    if (error == nullptr) {
      Py_XDECREF(cause);
      throw;
    }
    PyException_SetCause(error, cause);  // steals `cause`
    PyErr_SetRaisedException(error);
    throw;
  }
}

void add_class(PyObject* module, const ClassEntry& entry) {
  PyTypeObject* type = initialized_type(entry);
  Owned name = new_string(entry.name);
  Owned all(PyObject_GetAttrString(module, "__all__"));
  if (!all) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) throw Error{};
    PyErr_Clear();
    all = check(PyList_New(0));
    check_status(PyObject_SetAttrString(module, "__all__", all.get()));
  }
  if (!PyList_Check(all.get()) || PyList_Append(all.get(), name.get()) < 0) {
    PyErr_Clear();
    raise(PyExc_RuntimeError, "could not append __name__ to __all__");
  }
  check_status(PyObject_SetAttr(module, name.get(), reinterpret_cast<PyObject*>(type)));
}

void register_module_classes(PyObject* module) {
  for (const ClassEntry& entry : kClasses) add_class(module, entry);
}

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    kModuleName,
    "",       // docstring
    0,        // no per-module state
    nullptr,  // no module-level functions
    nullptr,  // single-phase initialisation: no slots
    nullptr,
    nullptr,
    nullptr,
};

// The interpreter that first ran the initialiser; -1 until then, never reset.
std::atomic<std::int64_t> owning_interpreter{-1};
// The module once created; kept until the process ends. Written under
// `module_creation` and the interpreter lock; read under the interpreter lock.
PyObject* module_cell = nullptr;
std::mutex module_creation;

Owned initialise() {
  const std::int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (current == -1) throw Error{};
  std::int64_t expected = -1;
  if (!owning_interpreter.compare_exchange_strong(expected, current) && expected != current) {
    raise(PyExc_ImportError,
          "tavelo does not support sub-interpreters: it can be imported only in the "
          "interpreter that imported it first");
  }
  if (module_cell != nullptr) return Owned::from_borrowed(module_cell);
  // The once-guard of the creation. A thread that has to wait lets go of the
  // interpreter lock meanwhile, so that the creating thread, which may need
  // the lock back (a collection running finalisers can switch threads), can
  // finish.
  std::unique_lock<std::mutex> creating(module_creation, std::try_to_lock);
  if (!creating.owns_lock()) {
    Py_BEGIN_ALLOW_THREADS
    creating.lock();
    Py_END_ALLOW_THREADS
  }
  if (module_cell != nullptr) return Owned::from_borrowed(module_cell);
  Owned module = check(PyModule_Create2(&module_definition, PYTHON_API_VERSION));
  // On failure the new module is released and the cell stays empty, so a
  // later import starts over.
  register_module_classes(module.get());
  module_cell = Owned::from_borrowed(module.get()).release();
  return module;
}

}  // namespace
}  // namespace tavelo::py

PyMODINIT_FUNC PyInit_tavelo() {
  return tavelo::py::guard([] { return tavelo::py::initialise(); });
}
