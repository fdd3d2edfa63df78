// The Python classes of the writers: each a class without instances whose
// one class method converts its arguments, runs the writer's work under the
// guard of writer_frame.h and turns the outcome into its result:
//   finished, nothing failed      None
//   stopped                       Exception(message)
//   finished with an IoError      OSError (or the subclass for its errno)
//                                 with errno, message and file name, as
//                                 Python's own open() raises it
//   WriterArgumentError           ValueError(message), before any path is
//                                 looked at
// Paths go through os.fspath and must give a str, which is encoded with the
// file-system encoding; bytes paths are refused.
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "python/binding.h"
#include "python/module.h"
#include "file/data_source.h"
#include "python/values.h"
#include "writer/language_model_files_writer.h"
#include "writer/most_common_ngrams_writer.h"
#include "writer/test_data_files_writer.h"
#include "writer/unique_ngrams_writer.h"
#include "writer/writer_frame.h"

namespace tavelo::py {
namespace {

namespace fs = std::filesystem;

// ---- Argument conversions ----------------------------------------------------

fs::path to_path(PyObject* object, const char* argument) {
  // PyOS_FSPath accepts str, bytes or an os.PathLike. On failure the pending exception is handed
  // to rethrow_as_argument_error along with the argument's name.
  Owned fspath(PyOS_FSPath(object));
  if (!fspath) rethrow_as_argument_error(argument);
  // A bytes result, whether given directly or returned by `__fspath__`, is refused here with a
  // cast error that names "str".
  if (!PyUnicode_Check(fspath.get())) raise_cast_argument_error(argument, fspath.get(), "str");
  // Encodes with the interpreter's file-system encoding and error handler. A failure leaves an
  // exception set and `check` throws it as Error.
  Owned encoded = check(PyUnicode_EncodeFSDefault(fspath.get()));
  // The unchecked macros are fine here because the encoder returns a bytes object. The size is
  // passed explicitly, so a zero byte does not cut the string short, and the std::string copies
  // the bytes before `encoded` drops them.
  return fs::path(std::string(PyBytes_AS_STRING(encoded.get()),
                              static_cast<std::size_t>(PyBytes_GET_SIZE(encoded.get()))));
}

// A 32-bit field read the way every integer field of the writers is read:
// first as a C long, a signed 64-bit integer (a value beyond that keeps the
// interpreter's own OverflowError), then checked against the field's range.
template <class Field>
Field to_field(PyObject* object, const char* argument) {
  // Keeps the result of `__index__` alive while `object` points at it.
  Owned index;
  // Objects that are not ints, such as ones with `__index__`, go through PyNumber_Index. A float
  // fails there with TypeError, which is reported under the argument's name.
  if (!PyLong_Check(object)) {
    index = Owned(PyNumber_Index(object));
    if (!index) rethrow_as_argument_error(argument);
    object = index.get();
  }
  // A value beyond a C long makes PyLong_AsLong set OverflowError and return -1.
  const long value = PyLong_AsLong(object);  // 64 bits on the LP64 targets
  // -1 is also a real value, so only a pending exception marks failure.
  if (value == -1 && PyErr_Occurred() != nullptr) rethrow_as_argument_error(argument);
  // The range check for the field's own type. For a uint32_t field, -1 and 4294967296 are both
  // refused; for an int32_t field, 2147483648 is refused while 0 and negative values pass. This
  // OverflowError carries no argument name.
  if (value < static_cast<long>(std::numeric_limits<Field>::min()) ||
      value > static_cast<long>(std::numeric_limits<Field>::max())) {
    raise(PyExc_OverflowError, "out of range integral type conversion attempted");
  }
  return static_cast<Field>(value);
}

// A set or frozenset (or subclass) of Language objects.
LanguageSet to_language_set(PyObject* object, const char* argument) {
  // PyAnySet_Check admits set, frozenset and their subclasses. A list or tuple is refused with a
  // cast error that names "set".
  if (!PyAnySet_Check(object)) raise_cast_argument_error(argument, object, "set");
  LanguageSet languages;
  Owned iterator = check(PyObject_GetIter(object));
  // PyIter_Next returns null both at the end and on failure, so the loop stops either way. Each
  // item's reference is dropped at the end of its iteration.
  while (Owned item{PyIter_Next(iterator.get())}) {
    // Any item that is not a Language fails with the argument error for "languages", and items
    // already read are discarded.
    languages.insert(extract_language_argument(item.get(), argument));
  }
  // Tells a failed iteration apart from a finished one.
  throw_if_error();
  return languages;
}

// ---- Outcome -----------------------------------------------------------------

// Raises the OSError of a failed file operation, like open() does.
[[noreturn]] void raise_io_error(const IoError& error) {
  // Decodes the path's native bytes back with the file-system decoding, so the exception's
  // filename matches the str the caller passed.
  const std::string& bytes = error.path().native();
  Owned filename = check(
      PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size())));
  // errno is set right before the call that reads it. PyErr_SetFromErrnoWithFilenameObject builds
  // the message from it and picks the OSError subclass, for example FileNotFoundError for ENOENT.
  errno = error.error_number();
  PyErr_SetFromErrnoWithFilenameObject(PyExc_OSError, filename.get());
  // The exception is now set, so the entry only has to unwind.
  throw Error{};
}

Owned writer_outcome_to_python(const WriterOutcome& outcome) {
  // A stop is checked first, so a stopped run always becomes a plain Exception with the stop's
  // message, whatever else the outcome holds.
  if (outcome.is_stopped()) raise(PyExc_Exception, outcome.stop_message());
  // A finished run that holds an IoError raises it. An empty result means success, which gives
  // None.
  if (outcome.result()) raise_io_error(*outcome.result());
  return none();
}

// Runs a work function under the writer guard; argument refusals become
// ValueError.
template <class Work>
Owned run_writer(Work&& work) {
  // Only WriterArgumentError is caught here. The Error that `writer_outcome_to_python` throws, and
  // any other exception, go on to the entry's guard.
  try {
    return writer_outcome_to_python(run_writer_work(std::forward<Work>(work)));
  } catch (const WriterArgumentError& refused) {
    raise(PyExc_ValueError, refused.what());
  }
}

// The failures that the docstrings of the two writers reading a corpus name.
#define TAVELO_INPUT_WRITER_RAISES                                                    \
  "Raises:\n"                                                                  \
  "    Exception: if the input file path is not absolute or does not point\n"  \
  "        to an existing txt file; if the input file's encoding is not\n"     \
  "        UTF-8; if the output directory path is not absolute or does not\n"  \
  "        point to an existing directory; if the character class cannot\n"   \
  "        be compiled to a valid regular expression"

// ---- LanguageModelFilesWriter -------------------------------------------------

constexpr const char* kModelNames[] = {"input_file_path", "output_directory_path", "language",
                                       "char_class"};
// The names are in slot order, and the entry reads `slots[0]` to `slots[3]` in that same order, so
// the two must change together. Receiver::kClass makes this a class method.
constexpr MethodSpec kModelSpec{
    "LanguageModelFilesWriter", "create_and_write_language_model_files", Receiver::kClass,
    kModelNames,
    "Create language model files and write them to a directory.\n"
    "\n"
    "Args:\n"
    "    input_file_path: The path to a txt file used for language\n"
    "        model creation. The assumed encoding of the txt file is UTF-8.\n"
    "    output_directory_path: The path to an existing directory where the\n"
    "        language model files are to be written.\n"
    "    language: The language for which to create language models.\n"
    "    char_class: A regex character class such as \\\\p{L} to restrict the\n"
    "        set of characters that the language models are built from.\n"
    "\n"
    TAVELO_INPUT_WRITER_RAISES};

// Arguments are converted in order, and the first one that fails raises before any later one is
// looked at. All conversion happens before `run_writer`, so a bad argument never starts any file
// work.
Owned create_and_write_language_model_files_entry(PyObject* /*cls*/, const FastCall& call) {
  PyObject* slots[4];
  parse(kModelSpec.signature(), call, slots);
  const fs::path input_file_path = to_path(slots[0], "input_file_path");
  const fs::path output_directory_path = to_path(slots[1], "output_directory_path");
  const Language language = extract_language_argument(slots[2], "language");
  // The lambda below captures by reference, so the converted values, this view included, stay on
  // this frame for the whole run.
  const std::string_view char_class = to_utf8(slots[3], "char_class");
  return run_writer([&] {
    return create_and_write_language_model_files(input_file_path, output_directory_path,
                                                 language, char_class);
  });
}


// ---- TestDataFilesWriter -----------------------------------------------------

constexpr const char* kTestDataNames[] = {"input_file_path", "output_directory_path",
                                          "char_class", "maximum_lines"};
// Same layout as kModelSpec, with `char_class` third and `maximum_lines` fourth, matching the slot
// reads below.
constexpr MethodSpec kTestDataSpec{
    "TestDataFilesWriter", "create_and_write_test_data_files", Receiver::kClass, kTestDataNames,
    "Create test data files for accuracy report generation and\n"
    "write them to a directory.\n"
    "\n"
    "Args:\n"
    "    input_file_path: The path to a txt file used for test data\n"
    "        creation. The assumed encoding of the txt file is UTF-8.\n"
    "    output_directory_path: The path to an existing directory where\n"
    "        the test data files are to be written.\n"
    "    char_class: A regex character class such as \\\\p{L} to restrict\n"
    "        the set of characters that the test data are built from.\n"
    "    maximum_lines: The maximum number of lines each test data file\n"
    "        should have.\n"
    "\n"
    TAVELO_INPUT_WRITER_RAISES};

Owned create_and_write_test_data_files_entry(PyObject* /*cls*/, const FastCall& call) {
  PyObject* slots[4];
  parse(kTestDataSpec.signature(), call, slots);
  const fs::path input_file_path = to_path(slots[0], "input_file_path");
  const fs::path output_directory_path = to_path(slots[1], "output_directory_path");
  const std::string_view char_class = to_utf8(slots[2], "char_class");
  // Read as uint32_t, so a negative count fails with OverflowError before the writer runs.
  const std::uint32_t maximum_lines = to_field<std::uint32_t>(slots[3], "maximum_lines");
  return run_writer([&] {
    return create_and_write_test_data_files(input_file_path, output_directory_path, char_class,
                                            maximum_lines);
  });
}


// ---- UniqueNgramsWriter ------------------------------------------------------

constexpr const char* kUniqueNames[] = {"output_directory_path"};
// One argument only. The ngrams come from the built-in data source, not from a file the caller
// names.
constexpr MethodSpec kUniqueSpec{
    "UniqueNgramsWriter", "create_and_write_unique_ngram_files", Receiver::kClass, kUniqueNames,
    "Create unique ngram files from the current language models\n"
    "and writes them to a directory.\n"
    "\n"
    "Args:\n"
    "    output_directory_path: The path to an existing directory where\n"
    "        the unique ngram files are to be written.\n"
    "\n"
    "Raises:\n"
    "    Exception: if the output directory path is not absolute or does not\n"
    "        point to an existing directory."};

// Only the output path is converted. The data source is taken inside the work, under the writer
// guard.
Owned create_and_write_unique_ngram_files_entry(PyObject* /*cls*/, const FastCall& call) {
  PyObject* slots[1];
  parse(kUniqueSpec.signature(), call, slots);
  const fs::path output_directory_path = to_path(slots[0], "output_directory_path");
  return run_writer([&] {
    return create_and_write_unique_ngram_files(built_in_data_source(), output_directory_path);
  });
}


// ---- MostCommonNgramsWriter --------------------------------------------------

constexpr const char* kMostCommonNames[] = {"output_directory_path", "languages", "most_common"};
// The docstring names a ValueError for empty languages or a non-positive most_common, and
// `run_writer` produces ValueError only from WriterArgumentError.
constexpr MethodSpec kMostCommonSpec{
    "MostCommonNgramsWriter", "create_and_write_most_common_ngram_files", Receiver::kClass,
    kMostCommonNames,
    "Create most common ngram files from the current language models\n"
    "and writes them to a directory.\n"
    "\n"
    "Args:\n"
    "    output_directory_path: The path to an existing directory where\n"
    "        the most common ngram files are to be written.\n"
    "    languages: The languages to determine the most common ngrams for.\n"
    "    most_common: The amount of most common ngrams to be identified.\n"
    "\n"
    "Raises:\n"
    "    Exception: if the output directory path is not absolute or does not\n"
    "        point to an existing directory\n"
    "    ValueError: if languages is empty or most_common is less than or equal to zero"};

// Path, then set, then count. A bad path is reported before the set is iterated.
Owned create_and_write_most_common_ngram_files_entry(PyObject* /*cls*/, const FastCall& call) {
  PyObject* slots[3];
  parse(kMostCommonSpec.signature(), call, slots);
  const fs::path output_directory_path = to_path(slots[0], "output_directory_path");
  const LanguageSet languages = to_language_set(slots[1], "languages");
  // Read as int32_t. Zero and negative counts pass this conversion, and this entry does not check
  // for them or for an empty set.
  const std::int32_t most_common = to_field<std::int32_t>(slots[2], "most_common");
  return run_writer([&] {
    return create_and_write_most_common_ngram_files(built_in_data_source(),
                                                    output_directory_path, languages,
                                                    most_common);
  });
}


// ---- Classes -----------------------------------------------------------------

// A class without instances whose one method is the class method `Body`,
// described by `spec`.
template <FastBody Body>
PyTypeObject* writer_type(const char* name, const char* doc, const MethodSpec& spec) {
  // Static, so each writer class gets one method table, built on the first call and kept for the
  // life of the process. The type's method slot points into it, so it must outlive the type.
  static MethodTable methods{row<Body>(spec)};
  PyType_Slot slots[] = {
      {Py_tp_doc, const_cast<char*>(doc)},
      {Py_tp_methods, methods.rows()},
      {0, nullptr},
  };
  // The instance size is a bare object because there are no fields.
  // Py_TPFLAGS_DISALLOW_INSTANTIATION makes calling the class raise TypeError, so only the class
  // method is usable.
  PyType_Spec type_spec = {
      name,
      static_cast<int>(sizeof(PyObject)),
      0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  return create_type(type_spec);
}

}  // namespace

// Each public maker pairs one entry with its qualified class name, its class docstring and the
// MethodSpec that describes the method.
PyTypeObject* create_language_model_files_writer_type_object() {
  return writer_type<create_and_write_language_model_files_entry>(
      "tavelo.LanguageModelFilesWriter", kLanguageModelFilesWriterDoc, kModelSpec);
}

PyTypeObject* create_most_common_ngrams_writer_type_object() {
  return writer_type<create_and_write_most_common_ngram_files_entry>(
      "tavelo.MostCommonNgramsWriter", kMostCommonNgramsWriterDoc, kMostCommonSpec);
}

PyTypeObject* create_unique_ngrams_writer_type_object() {
  return writer_type<create_and_write_unique_ngram_files_entry>(
      "tavelo.UniqueNgramsWriter", kUniqueNgramsWriterDoc, kUniqueSpec);
}

PyTypeObject* create_test_data_files_writer_type_object() {
  return writer_type<create_and_write_test_data_files_entry>(
      "tavelo.TestDataFilesWriter", kTestDataFilesWriterDoc, kTestDataSpec);
}

}  // namespace tavelo::py
