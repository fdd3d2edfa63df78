// The Python class `Language`.
#include <string>

#include "python/enum_class.h"
#include "python/module.h"
#include "python/state.h"
#include "language/language_script.h"
#include "python/values.h"

namespace tavelo::py {

// The English names are ASCII, so upper-casing them byte by byte is their
// full Unicode upper-case mapping: "Bokmal" gives the member name "BOKMAL".
std::string upper_case_language_name(Language language) {
  std::string name(language_name(language));
  // Only the bytes 'a' to 'z' change; digits, spaces, punctuation and any byte above 127 pass
  // through untouched. Unlike `std::toupper`, this does not depend on the C locale.
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

namespace {

// Member names are the upper-cased English names, while `newargs_text` returns the name exactly as
// `language_name` gives it. For example, the member `BOKMAL` has the newargs text "Bokmal".
struct LanguageTraits {
  using Value = Language;
  static constexpr int kCount = kLanguageCount;
  static constexpr const char kName[] = "Language";
  static PyTypeObject* type() { return language_type(); }
  static std::string member_name(Language language) { return upper_case_language_name(language); }
  static Language parse(std::string_view text) { return parse_language_name(text); }
  static Owned newargs_text(Language language) { return new_string(language_name(language)); }
  static Owned state(Language language) { return language_state(language); }
  static std::optional<Language> from_state(std::string_view bytes) {
    return language_from_state(bytes);
  }
};

using LanguageClass = EnumClass<LanguageTraits>;

// A new set of new `Language` objects.
Owned language_set(const LanguageSet& languages) {
  // `PySet_New(nullptr)` starts an empty set, so an empty `LanguageSet` gives an empty Python set.
  Owned set = check(PySet_New(nullptr));
  for (Language language : languages) {
    Owned member = create_language_object(language);
    // `PySet_Add` does not steal the reference. The set takes its own reference, and `member`
    // drops its reference at the end of each pass.
    check_status(PySet_Add(set.get(), member.get()));
  }
  return set;
}

// These class methods ignore `cls` and build a fresh set on every call, so a caller can modify the
// result without affecting later calls.
Owned all(PyObject* /*cls*/) { return language_set(all_languages()); }
Owned all_spoken_ones(PyObject* /*cls*/) { return language_set(all_spoken_languages()); }
Owned all_with_arabic_script(PyObject* /*cls*/) {
  return language_set(all_languages_with_arabic_script());
}
Owned all_with_cyrillic_script(PyObject* /*cls*/) {
  return language_set(all_languages_with_cyrillic_script());
}
Owned all_with_devanagari_script(PyObject* /*cls*/) {
  return language_set(all_languages_with_devanagari_script());
}
Owned all_with_latin_script(PyObject* /*cls*/) {
  return language_set(all_languages_with_latin_script());
}

// Shared by both `from_iso_code` methods: each takes exactly one argument, named `iso_code`.
constexpr const char* kIsoCodeNames[] = {"iso_code"};

Owned from_iso_code_639_1(PyObject* /*cls*/, const FastCall& call) {
  static constexpr Signature kSignature{"Language", "from_iso_code_639_1", kIsoCodeNames};
  // One slot is enough because the signature names one argument; `parse` fills it before the
  // argument is converted.
  PyObject* slots[1];
  parse(kSignature, call, slots);
  // The conversion uses the name "iso_code" when it reports a wrong argument.
  const IsoCode639_1 code = extract_iso_code_639_1_argument(slots[0], "iso_code");
  return create_language_object(language_from_iso_code_639_1(code));
}

Owned from_iso_code_639_3(PyObject* /*cls*/, const FastCall& call) {
  static constexpr Signature kSignature{"Language", "from_iso_code_639_3", kIsoCodeNames};
  PyObject* slots[1];
  parse(kSignature, call, slots);
  const IsoCode639_3 code = extract_iso_code_639_3_argument(slots[0], "iso_code");
  return create_language_object(language_from_iso_code_639_3(code));
}

// Getter: reads the `Language` held by `self` and wraps its code in a new `IsoCode639_1` object on
// every access.
Owned iso_code_639_1(PyObject* self) {
  return create_iso_code_639_1_object(iso_code_639_1_of_language(LanguageClass::self_value(self)));
}

Owned iso_code_639_3(PyObject* self) {
  return create_iso_code_639_3_object(iso_code_639_3_of_language(LanguageClass::self_value(self)));
}

constexpr char kDoc[] =
    "Language(s)\n--\n\n"
    "This enum specifies the so far 75 supported languages which can be detected by *Tavelo*.";

// Both arrays are filled by `create_language_type_object`. `methods` must hold the nine rows
// written there, every row `append_value_methods` adds, and the end marker. `getters` holds three
// getters and the end marker. They live at namespace scope because the type object keeps pointers
// into them.
PyMethodDef methods[18];
PyGetSetDef getters[4];

}  // namespace

PyTypeObject* create_language_type_object() {
  // `row` advances one entry per method, so each write lands after the one before it.
  PyMethodDef* row = methods;
  *row++ = class_method_noargs<all>("all", "all($cls)\n--\n\nReturn a set of all supported languages.");
  *row++ = class_method_noargs<all_spoken_ones>(
      "all_spoken_ones", "all_spoken_ones($cls)\n--\n\nReturn a set of all supported spoken languages.");
  *row++ = class_method_noargs<all_with_arabic_script>(
      "all_with_arabic_script",
      "all_with_arabic_script($cls)\n--\n\nReturn a set of all languages supporting the Arabic script.");
  *row++ = class_method_noargs<all_with_cyrillic_script>(
      "all_with_cyrillic_script",
      "all_with_cyrillic_script($cls)\n--\n\nReturn a set of all languages supporting the Cyrillic "
      "script.");
  *row++ = class_method_noargs<all_with_devanagari_script>(
      "all_with_devanagari_script",
      "all_with_devanagari_script($cls)\n--\n\nReturn a set of all languages supporting the "
      "Devanagari script.");
  *row++ = class_method_noargs<all_with_latin_script>(
      "all_with_latin_script",
      "all_with_latin_script($cls)\n--\n\nReturn a set of all languages supporting the Latin script.");
  *row++ = class_method<from_iso_code_639_1>(
      "from_iso_code_639_1",
      "from_iso_code_639_1($cls, iso_code)\n--\n\n"
      "Return the language associated with the ISO 639-1 code\npassed to this method.\n\n"
      "Raises:\n    ValueError: if there is no language for the given ISO code");
  *row++ = class_method<from_iso_code_639_3>(
      "from_iso_code_639_3",
      "from_iso_code_639_3($cls, iso_code)\n--\n\n"
      "Return the language associated with the ISO 639-3 code\npassed to this method.\n\n"
      "Raises:\n    ValueError: if there is no language for the given ISO code");
  *row++ = class_method<LanguageClass::from_str>(
      "from_str",
      "from_str($cls, string)\n--\n\n"
      "Return the language associated with the string representation\npassed to this method.\n\n"
      "Raises:\n    ValueError: if there is no language for the given string representation");
  // The end marker written next goes wherever `row` points after the value methods.
  LanguageClass::append_value_methods(row);
  *row = method_end();

  getters[0] = getter<iso_code_639_1>("iso_code_639_1", "Return the ISO 639-1 code of this language.");
  getters[1] = getter<iso_code_639_3>("iso_code_639_3", "Return the ISO 639-3 code of this language.");
  // `name` has an empty docstring, as in the ISO code classes.
  getters[2] = getter<LanguageClass::name>("name", "");
  getters[3] = getter_end();
  // `kDoc` opens with "Language(s)" followed by `--`, the form CPython takes as the constructor's
  // text signature.
  return LanguageClass::create_type_object(kDoc, methods, getters);
}

// Wrappers that other files use to create, read and check `Language` objects.
Owned create_language_object(Language language) { return LanguageClass::create(language); }

Language downcast_language(PyObject* object) { return LanguageClass::downcast(object); }

// `argument` is the Python parameter name, such as "language" in the detector's confidence
// methods.
Language extract_language_argument(PyObject* object, const char* argument) {
  return LanguageClass::extract_argument(object, argument);
}

}  // namespace tavelo::py
