// The Python class `DetectionResult`: one single-language section of a text,
// with character offsets.
#include <string>

#include "python/module.h"
#include "python/record_class.h"
#include "python/state.h"
#include "python/values.h"

namespace tavelo::py {

namespace {

// Supplies the pieces that RecordClass is instantiated with for this class: the stored record, the
// class name, the built type, equality and the hooks that turn a record into constructor arguments
// or state bytes and back.
struct DetectionResultTraits {
  using Fields = DetectionResult;
  static constexpr const char kName[] = "DetectionResult";
  static PyTypeObject* type() { return detection_result_type(); }
  static bool equal(const Fields& a, const Fields& b) { return a == b; }
  // The tuple is ordered start, end, word count, language, matching kNewNames, so passing it back
  // to `__new__` rebuilds an equal record. Reordering either one alone would swap the fields.
  static Owned newargs(const Fields& fields) {
    Owned start = new_int(fields.start_index);
    Owned end = new_int(fields.end_index);
    Owned words = new_int(fields.word_count);
    Owned language = create_language_object(fields.language);
    return check(PyTuple_Pack(4, start.get(), end.get(), words.get(), language.get()));
  }
  static Owned state(const Fields& fields) { return detection_result_state(fields); }
  static std::optional<Fields> from_state(std::string_view bytes) {
    return detection_result_from_state(bytes);
  }
};

using DetectionResultClass = RecordClass<DetectionResultTraits>;

// Parameter names in positional order. `parse` fills `slots[0..3]` in this order.
constexpr const char* kNewNames[] = {"start_index", "end_index", "word_count", "language"};

Owned new_object(PyTypeObject* type, const TupleDictCall& call) {
  static constexpr Signature kSignature{"DetectionResult", "__new__", kNewNames};
  PyObject* slots[4];
  parse(kSignature, call, slots);
  // Value-initialised, so every field starts at zero before it is filled.
  DetectionResult fields{};
  // The fields are converted in argument order, so the first bad argument is the one named. No
  // check ties the fields together: a start above the end is stored as given. A negative index
  // fails with the interpreter's OverflowError, which passes unchanged.
  fields.start_index = to_u64(slots[0], "start_index");
  fields.end_index = to_u64(slots[1], "end_index");
  fields.word_count = to_u64(slots[2], "word_count");
  fields.language = extract_language_argument(slots[3], "language");
  // The object is allocated with the `type` passed in, so a subclass calling `__new__` gets an
  // instance of itself.
  return allocate<DetectionResultClass::Object>(type, fields);
}

// The four fields joined by ", ", the language by its member name.
std::string joined_fields(const DetectionResult& fields, bool named) {
  std::string text;
  // Each label after the first carries its own ", " separator, so both forms share one path. With
  // named false, the labels shrink to bare ", ".
  text += named ? "start_index=" : "";
  // std::to_string prints the full unsigned value, up to 18446744073709551615.
  text += std::to_string(fields.start_index);
  text += named ? ", end_index=" : ", ";
  text += std::to_string(fields.end_index);
  text += named ? ", word_count=" : ", ";
  text += std::to_string(fields.word_count);
  text += named ? ", language=Language." : ", ";
  text += upper_case_language_name(fields.language);
  return text;
}

// "(0, 21, 4, ENGLISH)".
Owned str(PyObject* self) {
  return DetectionResultClass::with_fields(self, [](const DetectionResult& fields) {
    return new_string("(" + joined_fields(fields, false) + ")");
  });
}

// "DetectionResult(start_index=0, end_index=21, word_count=4, language=Language.ENGLISH)".
Owned repr(PyObject* self) {
  return DetectionResultClass::with_fields(self, [](const DetectionResult& fields) {
    return new_string("DetectionResult(" + joined_fields(fields, true) + ")");
  });
}

// A template over a pointer to member lets one body serve all three uint64 fields. Each
// instantiation is a distinct function, which `getter<>` needs as its template argument.
template <std::uint64_t DetectionResult::*Field>
Owned index_getter(PyObject* self) {
  return DetectionResultClass::with_fields(
      self, [](const DetectionResult& fields) { return new_int(fields.*Field); });
}

Owned language(PyObject* self) {
  return DetectionResultClass::with_fields(self, [](const DetectionResult& fields) {
    return create_language_object(fields.language);
  });
}

// The signature line, followed by "--" and a blank line, is the interpreter's text-signature form,
// from which `inspect` reads the four parameters.
constexpr char kDoc[] =
    "DetectionResult(start_index, end_index, word_count, language)\n--\n\n"
    "This struct describes a contiguous single-language\n"
    "text section within a possibly mixed-language text.";

}  // namespace

PyTypeObject* create_detection_result_type_object() {
  // Static, because the built type keeps pointers into these rows for as long as it exists.
  static GetterTable getters{
      getter<index_getter<&DetectionResult::start_index>>(
          "start_index", "Return the start index of the identified single-language substring."),
      getter<index_getter<&DetectionResult::end_index>>(
          "end_index", "Return the end index of the identified single-language substring."),
      getter<index_getter<&DetectionResult::word_count>>(
          "word_count",
          "Return the number of words being part of the identified\nsingle-language substring."),
      getter<language>(
          "language", "Return the detected language of the identified single-language substring."),
  };
  static MethodTable methods{value_methods<DetectionResultClass>()};
  return DetectionResultClass::create_type_object<new_object, repr, str>(kDoc, methods.rows(),
                                                                         getters.rows());
}

// Wraps a C++ record in a new object of the module's own type, for detection results returned to
// Python.
Owned create_detection_result_object(const DetectionResult& record) {
  return DetectionResultClass::create(record);
}

}  // namespace tavelo::py
