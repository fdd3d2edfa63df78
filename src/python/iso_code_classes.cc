// The Python classes `IsoCode639_1` and `IsoCode639_3`: one design applied to
// the two code enumerations.
#include <string>

#include "python/enum_class.h"
#include "python/module.h"
#include "python/state.h"
#include "python/values.h"

namespace tavelo::py {
namespace {

// Supplies `EnumClass<IsoCode639_1Traits>` with everything specific to ISO 639-1: the value type,
// the member count, the Python type, and the conversions between a code and its member name, its
// parsed text, its constructor text and its state bytes.
struct IsoCode639_1Traits {
  using Value = IsoCode639_1;
  // Both code enumerations take `kIsoCodeCount` as their count, so the two Python classes have the
  // same number of members.
  static constexpr int kCount = kIsoCodeCount;
  static constexpr const char kName[] = "IsoCode639_1";
  static PyTypeObject* type() { return iso_code_639_1_type(); }
  static std::string member_name(IsoCode639_1 code) {
    return std::string(iso_code_639_1_member_name(code));
  }
  static IsoCode639_1 parse(std::string_view text) { return parse_iso_code_639_1(text); }
  static Owned newargs_text(IsoCode639_1 code) {
    return new_string(iso_code_639_1_to_string(code));
  }
  static Owned state(IsoCode639_1 code) { return iso_code_639_1_state(code); }
  // The optional result allows state bytes to be rejected instead of yielding a code.
  static std::optional<IsoCode639_1> from_state(std::string_view bytes) {
    return iso_code_639_1_from_state(bytes);
  }
  static constexpr const char kFromStrDoc[] =
      "Return the ISO 639-1 code associated with the string representation\n"
      "passed to this method.\n\n"
      "Raises:\n    ValueError: if there is no ISO 639-1 code for the given string representation";
};

// Matches `IsoCode639_1Traits` member for member; only the code type, the names, the docstring and
// the functions called differ, so the two structs must change together for the classes to behave
// alike.
struct IsoCode639_3Traits {
  using Value = IsoCode639_3;
  static constexpr int kCount = kIsoCodeCount;
  static constexpr const char kName[] = "IsoCode639_3";
  static PyTypeObject* type() { return iso_code_639_3_type(); }
  static std::string member_name(IsoCode639_3 code) {
    return std::string(iso_code_639_3_member_name(code));
  }
  static IsoCode639_3 parse(std::string_view text) { return parse_iso_code_639_3(text); }
  static Owned newargs_text(IsoCode639_3 code) {
    return new_string(iso_code_639_3_to_string(code));
  }
  static Owned state(IsoCode639_3 code) { return iso_code_639_3_state(code); }
  static std::optional<IsoCode639_3> from_state(std::string_view bytes) {
    return iso_code_639_3_from_state(bytes);
  }
  static constexpr const char kFromStrDoc[] =
      "Return the ISO 639-3 code associated with the string representation\n"
      "passed to this method.\n\n"
      "Raises:\n    ValueError: if there is no ISO 639-3 code for the given string representation";
};

using IsoCode639_1Class = EnumClass<IsoCode639_1Traits>;
using IsoCode639_3Class = EnumClass<IsoCode639_3Traits>;

// Builds the type of one class from its docstring: the methods `from_str`
// and the five value methods, the attribute `name`.
template <typename Class>
PyTypeObject* create_iso_code_type_object(const char* doc) {
  // Static locals in a function template exist once per `Class`, so each of the two types gets its
  // own tables. They are built on the first call and kept for the life of the program, and the
  // rows handed to the type object point into them. A second call for the same `Class` reuses the
  // tables from the first call, whatever `doc` it passes.
  static MethodTable methods{row<Class::from_str>(Class::kFromStr), value_methods<Class>()};
  // The `name` getter has an empty docstring.
  static GetterTable getters{getter<Class::name>("name", "")};
  return Class::create_type_object(doc, methods.rows(), getters.rows());
}

}  // namespace

// The docstring's first line ends in `--`, the form CPython reads as the text signature of the
// constructor.
PyTypeObject* create_iso_code_639_1_type_object() {
  return create_iso_code_type_object<IsoCode639_1Class>(
      "IsoCode639_1(s)\n--\n\n"
      "This enum specifies the ISO 639-1 code representations for the supported languages.\n\n"
      "ISO 639 is a standardized nomenclature used to classify languages.");
}

PyTypeObject* create_iso_code_639_3_type_object() {
  return create_iso_code_type_object<IsoCode639_3Class>(
      "IsoCode639_3(s)\n--\n\n"
      "This enum specifies the ISO 639-3 code representations for the supported languages.\n\n"
      "ISO 639 is a standardized nomenclature used to classify languages.");
}

// These thin wrappers let other files create, read and check these objects without seeing the
// traits; the `Language` class calls them.
Owned create_iso_code_639_1_object(IsoCode639_1 code) { return IsoCode639_1Class::create(code); }
Owned create_iso_code_639_3_object(IsoCode639_3 code) { return IsoCode639_3Class::create(code); }

IsoCode639_1 downcast_iso_code_639_1(PyObject* object) {
  return IsoCode639_1Class::downcast(object);
}
IsoCode639_3 downcast_iso_code_639_3(PyObject* object) {
  return IsoCode639_3Class::downcast(object);
}

// `argument` is the Python parameter name, such as the "iso_code" passed by
// `Language.from_iso_code_639_1`.
IsoCode639_1 extract_iso_code_639_1_argument(PyObject* object, const char* argument) {
  return IsoCode639_1Class::extract_argument(object, argument);
}
IsoCode639_3 extract_iso_code_639_3_argument(PyObject* object, const char* argument) {
  return IsoCode639_3Class::extract_argument(object, argument);
}

}  // namespace tavelo::py
