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
  // Each byte is tested on its own; because the names are ASCII, no multi-byte sequence can be
  // split or altered.
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

namespace {

// Unlike the ISO traits, member names here are computed by upper-casing. `newargs_text` returns
// the name unchanged, so the member `BOKMAL` has the newargs text "Bokmal". `parse` reads the text
// a caller passes to `from_str`.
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
  // Docstring text for `from_str`, laid out with the same Raises section as the `from_iso_code`
  // descriptors below.
  static constexpr const char kFromStrDoc[] =
      "Return the language associated with the string representation\npassed to this method.\n\n"
      "Raises:\n    ValueError: if there is no language for the given string representation";
};

using LanguageClass = EnumClass<LanguageTraits>;

// A new set of new `Language` objects.
Owned language_set(const LanguageSet& languages) {
  // An empty `LanguageSet` gives an empty set.
  Owned set = check(PySet_New(nullptr));
  for (Language language : languages) {
    Owned member = create_language_object(language);
    // `PySet_Add` takes its own reference, so `member` may drop its reference when the loop moves
    // on.
    check_status(PySet_Add(set.get(), member.get()));
  }
  return set;
}

// `cls` is ignored, and a new set is built on each call, so changing one result leaves later
// results unaffected.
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

// ---- Descriptors ----

constexpr const char kClassName[] = "Language";
// Both `from_iso_code` specs take one argument named `iso_code`; the entries below convert
// `slots[0]` under that name.
constexpr const char* kIsoCodeNames[] = {"iso_code"};

// Each `MethodSpec` holds the class name, the Python method name, whether it binds the class or an
// instance, the argument names and the docstring. The table in `create_language_type_object` reads
// every spec, and the two `from_iso_code` entries parse with theirs, so names and arguments are
// declared in one place.
constexpr MethodSpec kAll{kClassName, "all", Receiver::kClass, {},
                          "Return a set of all supported languages."};
constexpr MethodSpec kAllSpokenOnes{kClassName, "all_spoken_ones", Receiver::kClass, {},
                                    "Return a set of all supported spoken languages."};
constexpr MethodSpec kAllWithArabicScript{
    kClassName, "all_with_arabic_script", Receiver::kClass, {},
    "Return a set of all languages supporting the Arabic script."};
constexpr MethodSpec kAllWithCyrillicScript{
    kClassName, "all_with_cyrillic_script", Receiver::kClass, {},
    "Return a set of all languages supporting the Cyrillic script."};
constexpr MethodSpec kAllWithDevanagariScript{
    kClassName, "all_with_devanagari_script", Receiver::kClass, {},
    "Return a set of all languages supporting the Devanagari script."};
constexpr MethodSpec kAllWithLatinScript{
    kClassName, "all_with_latin_script", Receiver::kClass, {},
    "Return a set of all languages supporting the Latin script."};
constexpr MethodSpec kFromIsoCode6391{
    kClassName, "from_iso_code_639_1", Receiver::kClass, kIsoCodeNames,
    "Return the language associated with the ISO 639-1 code\npassed to this method.\n\n"
    "Raises:\n    ValueError: if there is no language for the given ISO code"};
constexpr MethodSpec kFromIsoCode6393{
    kClassName, "from_iso_code_639_3", Receiver::kClass, kIsoCodeNames,
    "Return the language associated with the ISO 639-3 code\npassed to this method.\n\n"
    "Raises:\n    ValueError: if there is no language for the given ISO code"};

// ---- Entries ----

Owned from_iso_code_639_1(PyObject* /*cls*/, const FastCall& call) {
  // The signature comes from the same spec that registers the method, so the one argument it names
  // fits the one slot.
  PyObject* slots[1];
  parse(kFromIsoCode6391.signature(), call, slots);
  // A wrong type is reported against the name "iso_code".
  const IsoCode639_1 code = extract_iso_code_639_1_argument(slots[0], "iso_code");
  return create_language_object(language_from_iso_code_639_1(code));
}

Owned from_iso_code_639_3(PyObject* /*cls*/, const FastCall& call) {
  PyObject* slots[1];
  parse(kFromIsoCode6393.signature(), call, slots);
  const IsoCode639_3 code = extract_iso_code_639_3_argument(slots[0], "iso_code");
  return create_language_object(language_from_iso_code_639_3(code));
}

// Getter: each access builds a new ISO code object from the `Language` held by `self`.
Owned iso_code_639_1(PyObject* self) {
  return create_iso_code_639_1_object(iso_code_639_1_of_language(LanguageClass::self_value(self)));
}

Owned iso_code_639_3(PyObject* self) {
  return create_iso_code_639_3_object(iso_code_639_3_of_language(LanguageClass::self_value(self)));
}

constexpr char kDoc[] =
    "Language(s)\n--\n\n"
    "This enum specifies the so far 75 supported languages which can be detected by *Tavelo*.";

}  // namespace

PyTypeObject* create_language_type_object() {
  // Static, so the tables outlive this call while the type object points into them. A later call
  // reuses the tables built on the first.
  static MethodTable methods{
      row<all>(kAll),
      row<all_spoken_ones>(kAllSpokenOnes),
      row<all_with_arabic_script>(kAllWithArabicScript),
      row<all_with_cyrillic_script>(kAllWithCyrillicScript),
      row<all_with_devanagari_script>(kAllWithDevanagariScript),
      row<all_with_latin_script>(kAllWithLatinScript),
      row<from_iso_code_639_1>(kFromIsoCode6391),
      row<from_iso_code_639_3>(kFromIsoCode6393),
      row<LanguageClass::from_str>(LanguageClass::kFromStr),
      value_methods<LanguageClass>(),
  };
  // Three getters; `name` carries an empty docstring.
  static GetterTable getters{
      getter<iso_code_639_1>("iso_code_639_1", "Return the ISO 639-1 code of this language."),
      getter<iso_code_639_3>("iso_code_639_3", "Return the ISO 639-3 code of this language."),
      getter<LanguageClass::name>("name", ""),
  };
  // `kDoc` starts with a signature line ending in `--`, which CPython reads as the class's text
  // signature.
  return LanguageClass::create_type_object(kDoc, methods.rows(), getters.rows());
}

// Wrappers through which other files create, read and check `Language` objects without seeing
// `LanguageClass`.
Owned create_language_object(Language language) { return LanguageClass::create(language); }

Language downcast_language(PyObject* object) { return LanguageClass::downcast(object); }

Language extract_language_argument(PyObject* object, const char* argument) {
  return LanguageClass::extract_argument(object, argument);
}

}  // namespace tavelo::py
