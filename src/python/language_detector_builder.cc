// The Python class `LanguageDetectorBuilder`: ten class methods that make a
// builder, three setters that change it in place and return it, and
// `build()`.
//
// Every entry parses its arguments, tests and borrows the receiver (the
// setters and `build()` take the exclusive borrow for their whole run),
// converts the arguments, then calls the plain builder of builder.h.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/stop.h"
#include "builder/builder.h"
#include "python/binding.h"
#include "python/language_detector.h"
#include "python/module.h"
#include "python/values.h"

namespace tavelo::py {
namespace {

using BuilderObject = FlaggedObject<LanguageDetectorBuilder>;
// Passed as the class name to `receiver` by `builder_receiver`, so every instance entry of this
// class checks its receiver against the same name.
constexpr const char kClassName[] = "LanguageDetectorBuilder";

// Moves the plain builder into a new Python object of this class's type; the four guarded class
// methods and the six fixed-set class methods all end here.
Owned create_language_detector_builder_object(LanguageDetectorBuilder builder) {
  return allocate<BuilderObject>(language_detector_builder_type(), std::move(builder));
}

// Every setter and `build()` call this before they touch `value` or `borrow`; it checks `self`
// against `language_detector_builder_type()` and yields the object layout.
BuilderObject* builder_receiver(PyObject* self) {
  return receiver<BuilderObject>(self, language_detector_builder_type(), kClassName);
}

// ---- Descriptors ------------------------------------------------------------

constexpr const char* kDistanceNames[] = {"distance"};

// Each of the ten class methods uses `Receiver::kClass` and an empty name list. The four that take
// `*args` also name it, as `languages` or `iso_codes`, and `variadic_values` reads that tuple.
constexpr MethodSpec kFromAllLanguages{
    kClassName, "from_all_languages", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with all built-in languages."};
constexpr MethodSpec kFromAllSpokenLanguages{
    kClassName, "from_all_spoken_languages", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with all built-in spoken languages."};
constexpr MethodSpec kFromAllLanguagesWithArabicScript{
    kClassName, "from_all_languages_with_arabic_script", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with all built-in languages supporting the Arabic script."};
constexpr MethodSpec kFromAllLanguagesWithCyrillicScript{
    kClassName, "from_all_languages_with_cyrillic_script", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with all built-in languages supporting the Cyrillic script."};
constexpr MethodSpec kFromAllLanguagesWithDevanagariScript{
    kClassName, "from_all_languages_with_devanagari_script", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with all built-in languages supporting the Devanagari script."};
constexpr MethodSpec kFromAllLanguagesWithLatinScript{
    kClassName, "from_all_languages_with_latin_script", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with all built-in languages supporting the Latin script."};
constexpr MethodSpec kFromAllLanguagesWithout{
    kClassName, "from_all_languages_without", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with all built-in languages except those passed to this method.",
    /*varargs=*/"languages"};
constexpr MethodSpec kFromLanguages{
    kClassName, "from_languages", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with the languages passed to this method.",
    /*varargs=*/"languages"};
constexpr MethodSpec kFromIsoCodes6391{
    kClassName, "from_iso_codes_639_1", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with the languages specified by the ISO 639-1 codes passed\n"
    "to this method.\n\n"
    "Raises:\n"
    "    ValueError: if less than one ISO code is passed.",
    /*varargs=*/"iso_codes"};
constexpr MethodSpec kFromIsoCodes6393{
    kClassName, "from_iso_codes_639_3", Receiver::kClass, {},
    "Create and return an instance of LanguageDetectorBuilder\n"
    "with the languages specified by the ISO 639-3 codes passed\n"
    "to this method.\n\n"
    "Raises:\n"
    "    ValueError: if less than one ISO code is passed.",
    /*varargs=*/"iso_codes"};
// The only descriptor with a named parameter: `kDistanceNames` has one entry, which matches the
// one-slot array that `with_minimum_relative_distance` passes to `parse`.
constexpr MethodSpec kWithMinimumRelativeDistance{
    kClassName, "with_minimum_relative_distance", Receiver::kInstance, kDistanceNames,
    "Set the desired value for the minimum relative distance measure.\n\n"
    "By default, the detector returns the most likely language of a text\n"
    "even when some words are spelled the same in several languages and the\n"
    "result is therefore not clear cut. A minimum relative distance makes\n"
    "the detector return None instead when the distance between the most\n"
    "likely language and the next one falls below it.\n\n"
    "The distance is measured on the logarithmised and summed-up\n"
    "probabilities of the language models, so it grows with the length of\n"
    "the text. Short texts should therefore not be used with a high value:\n"
    "most of their results would be None.\n\n"
    "Raises:\n"
    "    ValueError: if distance is smaller than 0.0 or greater than 0.99."};
constexpr MethodSpec kWithPreloadedLanguageModels{
    kClassName, "with_preloaded_language_models", Receiver::kInstance, {},
    "Preload all language models when creating the LanguageDetector instance.\n\n"
    "By default, language models are loaded lazily, only when a language\n"
    "is first considered by detection. Services that must answer without\n"
    "the latency of a first load can load every model at once instead."};
constexpr MethodSpec kWithLowAccuracyMode{
    kClassName, "with_low_accuracy_mode", Receiver::kInstance, {},
    "Disable the high accuracy mode in order to save memory\n"
    "and increase performance.\n\n"
    "By default, every language model is used for detection. In low\n"
    "accuracy mode only a small subset of the models is loaded, which\n"
    "lowers the accuracy for texts of less than 120 characters; longer\n"
    "texts are hardly affected."};
constexpr MethodSpec kBuild{
    kClassName, "build", Receiver::kInstance, {},
    "Create and return the configured LanguageDetector instance."};

// ---- Class methods without arguments --------------------------------------
//
// Their sets are never empty, so they have no emptiness check and no guard.

template <LanguageDetectorBuilder (*Make)()>
Owned from_fixed_set(PyObject* /*cls*/) {
  // `Make` is fixed at compile time, so this one template serves the six table rows for fixed
  // sets. The class argument is ignored, so the result always has this type.
  return create_language_detector_builder_object(Make());
}

// ---- Class methods over given languages or codes --------------------------

// The positional arguments of a `*args` class method, each converted by
// `downcast` (a CastError passes on as TypeError with the bare cast text).
template <typename Value, Value (*Downcast)(PyObject*)>
std::vector<Value> variadic_values(const MethodSpec& spec, const FastCall& call) {
  // No named slots are given, so `parse` gathers all positional arguments into `arguments` as one
  // tuple, under the varargs name in the spec.
  Owned arguments;
  parse(spec.signature(), call, {}, &arguments);
  // The unchecked tuple macros rely on `parse` having produced a tuple. For example,
  // `from_languages(Language.ENGLISH, Language.GERMAN)` gives a count of 2 and two values in call
  // order; duplicates are kept as given.
  const Py_ssize_t count = PyTuple_GET_SIZE(arguments.get());
  std::vector<Value> values;
  values.reserve(static_cast<std::size_t>(count));
  for (Py_ssize_t i = 0; i < count; ++i) {
    // The first argument of the wrong type throws `CastError`, which discards the partial vector.
    // This happens before `guarded_builder` runs, so a wrong type is reported as TypeError, never
    // as the ValueError of the guard.
    values.push_back(Downcast(PyTuple_GET_ITEM(arguments.get(), i)));
  }
  return values;
}

// Runs the making of the set under the guard of these four class methods:
// any stop inside (the empty set, or a code without a language) becomes
// ValueError with the one fixed message. The stop has already written its
// report to standard error.
template <typename Make>
Owned guarded_builder(Make&& make) {
  // The optional lets only `make()` run inside the try. Failures of the object creation on the
  // last line are therefore not turned into ValueError. `raise` always throws, so `*builder` is
  // reached only after `emplace` succeeded.
  std::optional<LanguageDetectorBuilder> builder;
  try {
    builder.emplace(make());
  } catch (const Stop&) {
    // Every `Stop`, whatever its own message, becomes the same `kEmptyLanguagesMessage`.
    raise(PyExc_ValueError, kEmptyLanguagesMessage);
  }
  return create_language_detector_builder_object(std::move(*builder));
}

Owned from_all_languages_without(PyObject* /*cls*/, const FastCall& call) {
  const std::vector<Language> languages =
      variadic_values<Language, downcast_language>(kFromAllLanguagesWithout, call);
  // The lambda captures `languages` by reference. This is fine because `guarded_builder` calls it
  // at once, before this function returns. If excluding the given languages leaves the set empty,
  // the plain builder stops and the caller gets ValueError.
  return guarded_builder(
      [&] { return LanguageDetectorBuilder::from_all_languages_without(languages); });
}

Owned from_languages(PyObject* /*cls*/, const FastCall& call) {
  const std::vector<Language> languages =
      variadic_values<Language, downcast_language>(kFromLanguages, call);
  return guarded_builder([&] { return LanguageDetectorBuilder::from_languages(languages); });
}

// A code that maps to no language stops the plain builder, just as an empty set does; both reach
// Python as the same ValueError.
Owned from_iso_codes_639_1(PyObject* /*cls*/, const FastCall& call) {
  const std::vector<IsoCode639_1> codes =
      variadic_values<IsoCode639_1, downcast_iso_code_639_1>(kFromIsoCodes6391, call);
  return guarded_builder([&] { return LanguageDetectorBuilder::from_iso_codes_639_1(codes); });
}

Owned from_iso_codes_639_3(PyObject* /*cls*/, const FastCall& call) {
  const std::vector<IsoCode639_3> codes =
      variadic_values<IsoCode639_3, downcast_iso_code_639_3>(kFromIsoCodes6393, call);
  return guarded_builder([&] { return LanguageDetectorBuilder::from_iso_codes_639_3(codes); });
}

// ---- Setters and build() ----------------------------------------------------

Owned with_minimum_relative_distance(PyObject* self, const FastCall& call) {
  PyObject* slots[1];
  // The arguments are parsed before the receiver is tested, so a wrong argument list is reported
  // even when `self` has the wrong type.
  parse(kWithMinimumRelativeDistance.signature(), call, slots);
  BuilderObject* object = builder_receiver(self);
  // Held across the float conversion, which may run Python code: a setter
  // re-entered from there finds the builder borrowed.
  ExclusiveBorrow borrow(object->borrow);
  const double distance = to_double(slots[0], "distance");
  // A false result means the plain builder rejected the value; for example, 1.5 lies outside the
  // 0.0 to 0.99 range in the docstring and becomes ValueError.
  if (!object->value.with_minimum_relative_distance(distance)) {
    raise(PyExc_ValueError, kDistanceMessage);
  }
  // Returns a new reference to the same, modified object, so calls chain, as in
  // `builder.with_low_accuracy_mode().build()`.
  return Owned::from_borrowed(self);
}

// Takes no arguments, so there is no parse step. The exclusive borrow still covers the change, so
// it cannot overlap with another setter or `build()` on the same object.
Owned with_preloaded_language_models(PyObject* self) {
  BuilderObject* object = builder_receiver(self);
  ExclusiveBorrow borrow(object->borrow);
  object->value.with_preloaded_language_models();
  return Owned::from_borrowed(self);
}

Owned with_low_accuracy_mode(PyObject* self) {
  BuilderObject* object = builder_receiver(self);
  ExclusiveBorrow borrow(object->borrow);
  object->value.with_low_accuracy_mode();
  return Owned::from_borrowed(self);
}

Owned build(PyObject* self) {
  BuilderObject* object = builder_receiver(self);
  ExclusiveBorrow borrow(object->borrow);
  // The borrow stays held while the detector is made and wrapped. If the wrapper cannot be
  // allocated, `create_language_detector_object` releases the detector and throws `py::Error`.
  return create_language_detector_object(object->value.build());
}

}  // namespace

PyTypeObject* create_language_detector_builder_type_object() {
  using B = LanguageDetectorBuilder;
  // The table is static because the type keeps pointing at these method rows for the life of the
  // process. Each row pairs an entry function with its descriptor, which supplies the name, flags
  // and docstring.
  static MethodTable methods{
      row<from_fixed_set<&B::from_all_languages>>(kFromAllLanguages),
      row<from_fixed_set<&B::from_all_spoken_languages>>(kFromAllSpokenLanguages),
      row<from_fixed_set<&B::from_all_languages_with_arabic_script>>(
          kFromAllLanguagesWithArabicScript),
      row<from_fixed_set<&B::from_all_languages_with_cyrillic_script>>(
          kFromAllLanguagesWithCyrillicScript),
      row<from_fixed_set<&B::from_all_languages_with_devanagari_script>>(
          kFromAllLanguagesWithDevanagariScript),
      row<from_fixed_set<&B::from_all_languages_with_latin_script>>(
          kFromAllLanguagesWithLatinScript),
      row<from_all_languages_without>(kFromAllLanguagesWithout),
      row<from_languages>(kFromLanguages),
      row<from_iso_codes_639_1>(kFromIsoCodes6391),
      row<from_iso_codes_639_3>(kFromIsoCodes6393),
      row<with_minimum_relative_distance>(kWithMinimumRelativeDistance),
      row<with_preloaded_language_models>(kWithPreloadedLanguageModels),
      row<with_low_accuracy_mode>(kWithLowAccuracyMode),
      row<build>(kBuild),
  };
  // `slots` and `spec` are locals: they are only read while `create_type` builds the type. The
  // method array they refer to is the static table above.
  PyType_Slot slots[] = {
      {Py_tp_doc, const_cast<char*>(kLanguageDetectorBuilderDoc)},
      {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc<BuilderObject>)},
      {Py_tp_methods, methods.rows()},
      {0, nullptr},
  };
  // The instance size covers the whole C++ layout. `Py_TPFLAGS_DISALLOW_INSTANTIATION` makes
  // calling `LanguageDetectorBuilder()` from Python fail, so instances come only from the ten
  // class methods.
  PyType_Spec spec = {
      "tavelo.LanguageDetectorBuilder",
      static_cast<int>(sizeof(BuilderObject)),
      0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  // On failure this throws `Error` with the Python error set; `module.cc` wraps that error in
  // RuntimeError as the cause.
  return create_type(spec);
}

}  // namespace tavelo::py
