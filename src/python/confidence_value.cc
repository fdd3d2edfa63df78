// The Python class `ConfidenceValue`: a language with its confidence value.
#include <string>

#include "python/decimal.h"
#include "python/module.h"
#include "python/record_class.h"
#include "python/state.h"
#include "python/values.h"

namespace tavelo::py {

namespace {

// Supplies the pieces that RecordClass is instantiated with for this class: the stored record, the
// class name, the built type, equality and the three hooks that turn a record into constructor
// arguments or state bytes and back.
struct ConfidenceValueTraits {
  using Fields = ConfidenceValue;
  static constexpr const char kName[] = "ConfidenceValue";
  static PyTypeObject* type() { return confidence_value_type(); }
  // As doubles: NaN never equals, 0.0 equals -0.0.
  static bool equal(const Fields& a, const Fields& b) { return a == b; }
  // The tuple is ordered language, then value, the same order as kNewNames, so passing it back to
  // `__new__` rebuilds an equal record. Changing one order without the other would swap the
  // arguments.
  static Owned newargs(const Fields& fields) {
    Owned language = create_language_object(fields.language);
    Owned value = new_float(fields.value);
    return check(PyTuple_Pack(2, language.get(), value.get()));
  }
  static Owned state(const Fields& fields) { return confidence_value_state(fields); }
  // An empty optional means the bytes did not yield a record.
  static std::optional<Fields> from_state(std::string_view bytes) {
    return confidence_value_from_state(bytes);
  }
};

using ConfidenceValueClass = RecordClass<ConfidenceValueTraits>;

// Parameter names in positional order. `parse` fills `slots` in this order, so slots[0] is the
// language and slots[1] is the value.
constexpr const char* kNewNames[] = {"language", "value"};

Owned new_object(PyTypeObject* type, const TupleDictCall& call) {
  static constexpr Signature kSignature{"ConfidenceValue", "__new__", kNewNames};
  PyObject* slots[2];
  parse(kSignature, call, slots);
  // The language is converted before the value, so when both arguments are wrong, the error names
  // 'language'.
  const Language language = extract_language_argument(slots[0], "language");
  // No range check follows, so 1.5, a negative value or NaN is stored as given, even though the
  // docstring promises 0.0 to 1.0.
  const double value = to_double(slots[1], "value");
  // The object is allocated with the `type` passed in, not the module's own type, so a subclass
  // calling `__new__` gets an instance of itself.
  return allocate<ConfidenceValueClass::Object>(type, ConfidenceValue{language, value});
}

// "(ENGLISH, 0.66667)": the value rounded to 5 decimals.
Owned str(PyObject* self) {
  return ConfidenceValueClass::with_fields(self, [](const ConfidenceValue& fields) {
    std::string text = "(" + upper_case_language_name(fields.language) + ", ";
    // Only the short form rounds. With 2/3, 66666.666… rounds to 66667, then divides to 0.66667. A
    // value of 1.0 prints as "1", giving "(ENGLISH, 1)".
    append_shortest_decimal(round_to_5_decimals(fields.value), text);
    text += ')';
    return new_string(text);
  });
}

// "ConfidenceValue(language=Language.ENGLISH, value=0.123456789)".
Owned repr(PyObject* self) {
  return ConfidenceValueClass::with_fields(self, [](const ConfidenceValue& fields) {
    std::string text = "ConfidenceValue(language=Language." +
                       upper_case_language_name(fields.language) + ", value=";
    // The unrounded shortest digits are used here, so the printed number reads back as the same
    // double.
    append_shortest_decimal(fields.value, text);
    text += ')';
    return new_string(text);
  });
}

Owned language(PyObject* self) {
  return ConfidenceValueClass::with_fields(self, [](const ConfidenceValue& fields) {
    return create_language_object(fields.language);
  });
}

Owned value(PyObject* self) {
  return ConfidenceValueClass::with_fields(
      self, [](const ConfidenceValue& fields) { return new_float(fields.value); });
}

// The first line, followed by "--" and a blank line, is the interpreter's text-signature form,
// from which `inspect` reads the constructor's parameters.
constexpr char kDoc[] =
    "ConfidenceValue(language, value)\n--\n\n"
    "This class describes a language's confidence value.\n\n"
    "Attributes:\n\n"
    "    language (Language):\n"
    "        The language associated with this confidence value.\n\n"
    "    value (float):\n"
    "        The language's confidence value which lies between 0.0 and 1.0.";

}  // namespace

PyTypeObject* create_confidence_value_type_object() {
  // The getter and method tables are static because the built type keeps pointers into their rows
  // for as long as it exists.
  static GetterTable getters{
      getter<language>("language", "Return the language of the associated confidence value."),
      getter<value>("value",
                    "Return the confidence value for the associated language.\n\n"
                    "The confidence value is a value between 0.0 and 1.0."),
  };
  static MethodTable methods{value_methods<ConfidenceValueClass>()};
  return ConfidenceValueClass::create_type_object<new_object, repr, str>(kDoc, methods.rows(),
                                                                         getters.rows());
}

// Wraps a C++ record in a new object of the module's own type, for results returned to Python.
Owned create_confidence_value_object(const ConfidenceValue& record) {
  return ConfidenceValueClass::create(record);
}

}  // namespace tavelo::py
