// The Python class `LanguageDetector`: the nine detection methods.
//
// Every method tests the receiver and takes a shared borrow of it for the
// whole call, converts its arguments, runs the plain detection of
// detector.h, and builds new Python objects from the results. The parallel
// methods copy every text out of Python on the calling thread first, run the
// pool while this thread waits (keeping the interpreter lock: pool threads
// never touch Python objects), and build the result objects afterwards, in
// input order.
#include "python/language_detector.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/char_offsets.h"
#include "python/binding.h"
#include "python/module.h"
#include "python/values.h"

namespace tavelo::py {
namespace {

using DetectorObject = FlaggedObject<LanguageDetector>;
// Serves as the class name in every `MethodSpec` below and in the receiver test.
constexpr const char kClassName[] = "LanguageDetector";

// Returns a reference into the Python object, valid while that object lives; every caller here
// holds a `SharedBorrow` of `object->borrow` while it uses the reference.
const LanguageDetector& detector_of(DetectorObject* object) { return object->value; }

// `receiver` gets the expected type and the class name to test `self` against before `self` is
// treated as a `DetectorObject`.
DetectorObject* detector_receiver(PyObject* self) {
  return receiver<DetectorObject>(self, language_detector_type(), kClassName);
}

// ---- Arguments ----------------------------------------------------------------

// The most texts reserved up front from a sequence's claimed length.
constexpr std::size_t kMaxReservedTexts = std::size_t{1} << 16;

// A sequence of str (not a str itself) as owned UTF-8 copies, in sequence
// order. TypeErrors name `argument`; an element with lone surrogates raises
// the interpreter's UnicodeEncodeError unchanged.
std::vector<std::string> texts_argument(PyObject* object, const char* argument) {
  // A str is a sequence of str too, but never what the caller means.
  if (PyUnicode_Check(object)) raise_argument_error(argument, "Can't extract `str` to `Vec`");
  // `PySequence_Check` rejects a set, a dict or a generator even though they can be iterated, so
  // these fail here with a TypeError naming `argument`.
  if (!PySequence_Check(object)) raise_cast_argument_error(argument, object, "Sequence");
  std::vector<std::string> texts;
  // The length is only a capacity hint: the iteration below decides. A
  // failing `__len__` gives no hint, and a claimed length beyond what a
  // cheap reservation covers is not trusted (the list grows as it is read).
  const Py_ssize_t size = PySequence_Size(object);
  // A negative size means `__len__` raised. The exception is cleared so it is not still pending
  // while the iteration below calls into Python.
  if (size < 0) {
    PyErr_Clear();
  } else {
    // With `kMaxReservedTexts` equal to 2^16, a claimed length of 10 reserves 10 slots, while a
    // claimed 1,000,000 reserves only 65,536 and the vector grows as elements arrive.
    texts.reserve(std::min(static_cast<std::size_t>(size), kMaxReservedTexts));
  }
  Owned iterator(PyObject_GetIter(object));
  // `PyObject_GetIter` returns null with an exception set; the exception is reported again against
  // `argument`.
  if (!iterator) rethrow_as_argument_error(argument);
  while (true) {
    Owned item(PyIter_Next(iterator.get()));
    // `PyIter_Next` returns null both at the end and on error. Only `PyErr_Occurred` tells the two
    // apart, so an exception from the iterator is not taken as the end of the sequence.
    if (!item) {
      if (PyErr_Occurred() != nullptr) rethrow_as_argument_error(argument);
      break;
    }
    // Each element is copied into its own `std::string`, so `texts` stays valid after `item` is
    // released.
    texts.emplace_back(to_utf8(item.get(), argument));
  }
  return texts;
}

// Frees the copied texts before the result objects are built.
void drop(std::vector<std::string>& texts) { std::vector<std::string>().swap(texts); }

// ---- Results ------------------------------------------------------------------

Owned optional_language_object(Language language) {
  // `kNoLanguage` becomes None, and any other language becomes a new `Language` object.
  return language == kNoLanguage ? none() : create_language_object(language);
}

// A new list of `make(item)` for each item, in order.
template <typename Items, typename Make>
Owned new_list(const Items& items, Make&& make) {
  // `PyList_New` leaves every slot null, so the loop must fill all of them. This relies on
  // iterating `items` yielding exactly `items.size()` elements.
  Owned list = check(PyList_New(static_cast<Py_ssize_t>(items.size())));
  Py_ssize_t index = 0;
  for (const auto& item : items) {
    Owned element = make(item);
    // `PyList_SET_ITEM` takes over the reference without adding one, so `release` hands ownership
    // to the list and `element` must not free it.
    PyList_SET_ITEM(list.get(), index++, element.release());
  }
  return list;
}

Owned confidence_list(const std::vector<ConfidencePair>& pairs) {
  // Each pair becomes a `ConfidenceValue` with the same language and value, in the order of
  // `pairs`.
  return new_list(pairs, [](const ConfidencePair& pair) {
    return create_confidence_value_object(ConfidenceValue{pair.language, pair.value});
  });
}

// Sections already in character offsets.
Owned section_list(const std::vector<DetectionResult>& sections) {
  // Builds the objects from the offsets exactly as given; any conversion happens before this call.
  return new_list(sections, [](const DetectionResult& section) {
    return create_detection_result_object(section);
  });
}

// ---- Methods ------------------------------------------------------------------

constexpr const char* kTextNames[] = {"text"};
// These lists fix each method's argument count: one for the text-only methods and two with
// `language`. The slots array in `with_detector` holds at most two.
constexpr const char* kTextsNames[] = {"texts"};
constexpr const char* kTextLanguageNames[] = {"text", "language"};
constexpr const char* kTextsLanguageNames[] = {"texts", "language"};

// The nine method specs, in the same order as the rows of the table at the end. Each spec pairs a
// Python name and docstring with its argument list.
constexpr MethodSpec kUnloadLanguageModels{
    kClassName, "unload_language_models", Receiver::kInstance, {},
    "Clear all language models loaded by this LanguageDetector instance.\n\n"
    "This helps to free allocated memory previously consumed by the models,\n"
    "so that the process can use it for other purposes."};
constexpr MethodSpec kDetectLanguageOf{
    kClassName, "detect_language_of", Receiver::kInstance, kTextNames,
    "Detect the language of text.\n\n"
    "If the language cannot be reliably detected, None is returned.\n\n"
    "This method operates in a single thread. If you want to classify\n"
    "a very large set of texts, you will probably benefit from using\n"
    "method detect_languages_in_parallel_of instead."};
constexpr MethodSpec kDetectLanguagesInParallelOf{
    kClassName, "detect_languages_in_parallel_of", Receiver::kInstance, kTextsNames,
    "Detect the languages of all given input texts.\n\n"
    "If the language of a text cannot be reliably detected, None is\n"
    "returned at its position.\n\n"
    "This method is a good fit if you want to classify a very large set\n"
    "of texts. It potentially operates in multiple threads, depending on\n"
    "how many idle CPU cores are available and how many texts are passed\n"
    "to this method.\n\n"
    "If you do not want or need parallel execution, use method\n"
    "detect_language_of instead."};
constexpr MethodSpec kDetectMultipleLanguagesOf{
    kClassName, "detect_multiple_languages_of", Receiver::kInstance, kTextNames,
    "Attempt to detect multiple languages in mixed-language text.\n\n"
    "This feature is experimental and under continuous development.\n\n"
    "A list of DetectionResult is returned containing an entry for each\n"
    "contiguous single-language text section as identified by the library.\n"
    "Each entry consists of the identified language, a start index and an\n"
    "end index. The indices denote the substring that has been identified\n"
    "as a contiguous single-language text section.\n\n"
    "This method operates in a single thread. If you want to classify\n"
    "a very large set of texts, you will probably benefit from using\n"
    "method detect_multiple_languages_in_parallel_of instead."};
constexpr MethodSpec kDetectMultipleLanguagesInParallelOf{
    kClassName, "detect_multiple_languages_in_parallel_of", Receiver::kInstance, kTextsNames,
    "Attempt to detect multiple languages in mixed-language text.\n\n"
    "This feature is experimental and under continuous development.\n\n"
    "A list of lists of DetectionResult is returned, one list for each\n"
    "input text, containing an entry for each contiguous single-language\n"
    "text section as identified by the library. Each entry consists of the\n"
    "identified language, a start index and an end index.\n\n"
    "This method is a good fit if you want to classify a very large set\n"
    "of texts. It potentially operates in multiple threads, depending on\n"
    "how many idle CPU cores are available and how many texts are passed\n"
    "to this method.\n\n"
    "If you do not want or need parallel execution, use method\n"
    "detect_multiple_languages_of instead."};
constexpr MethodSpec kComputeLanguageConfidenceValues{
    kClassName, "compute_language_confidence_values", Receiver::kInstance, kTextNames,
    "Compute confidence values for each language supported\n"
    "by this detector for the given text.\n\n"
    "The confidence values denote how likely it is that the given text\n"
    "has been written in any of the languages supported by this detector.\n\n"
    "A list is returned containing those languages which the calling\n"
    "instance of LanguageDetector has been built from, together with\n"
    "their confidence values. The entries are sorted by their confidence\n"
    "value in descending order. Each value is a probability between\n"
    "0.0 and 1.0. The probabilities of all languages will sum to 1.0.\n"
    "If the language is unambiguously identified by the rule engine,\n"
    "the value 1.0 will always be returned for this language. The\n"
    "other languages will receive a value of 0.0.\n\n"
    "This method operates in a single thread. If you want to classify\n"
    "a very large set of texts, you will probably benefit from using\n"
    "method compute_language_confidence_values_in_parallel instead."};
constexpr MethodSpec kComputeLanguageConfidenceValuesInParallel{
    kClassName, "compute_language_confidence_values_in_parallel", Receiver::kInstance, kTextsNames,
    "Compute confidence values for each language supported\n"
    "by this detector for all the given input texts.\n\n"
    "A list of lists is returned, one list for each input text. Each list\n"
    "contains the languages this detector has been built from, together\n"
    "with their confidence values, sorted in descending order. Each value\n"
    "is a probability between 0.0 and 1.0, and the values of one text sum\n"
    "to 1.0. A language that the rule engine identifies unambiguously\n"
    "receives 1.0, the other languages 0.0.\n\n"
    "This method is a good fit if you want to classify a very large set\n"
    "of texts. It potentially operates in multiple threads, depending on\n"
    "how many idle CPU cores are available and how many texts are passed\n"
    "to this method.\n\n"
    "If you do not want or need parallel execution, use method\n"
    "compute_language_confidence_values instead."};
constexpr MethodSpec kComputeLanguageConfidence{
    kClassName, "compute_language_confidence", Receiver::kInstance, kTextLanguageNames,
    "Compute the confidence value for the given language and input text.\n\n"
    "The confidence value denotes how likely it is that the given text\n"
    "has been written in the given language. The value that this method\n"
    "computes is a number between 0.0 and 1.0. If the language is\n"
    "unambiguously identified by the rule engine, the value 1.0 will\n"
    "always be returned. If the given language is not supported by this\n"
    "detector instance, the value 0.0 will always be returned.\n\n"
    "This method operates in a single thread. If you want to classify\n"
    "a very large set of texts, you will probably benefit from using\n"
    "method compute_language_confidence_in_parallel instead."};
constexpr MethodSpec kComputeLanguageConfidenceInParallel{
    kClassName, "compute_language_confidence_in_parallel", Receiver::kInstance, kTextsLanguageNames,
    "Compute the confidence values of all input texts for the given language.\n\n"
    "A list of floats is returned, one for each input text: how likely it\n"
    "is that the text has been written in the given language, a number\n"
    "between 0.0 and 1.0. If the language is unambiguously identified by\n"
    "the rule engine, the value 1.0 will always be returned. If the given\n"
    "language is not supported by this detector instance, the value 0.0\n"
    "will always be returned.\n\n"
    "This method is a good fit if you want to classify a very large set\n"
    "of texts. It potentially operates in multiple threads, depending on\n"
    "how many idle CPU cores are available and how many texts are passed\n"
    "to this method.\n\n"
    "If you do not want or need parallel execution, use method\n"
    "compute_language_confidence instead."};

// Parses the arguments, tests the receiver and holds a shared borrow of it
// while `work(detector, slots)` converts the arguments and runs.
template <typename Work>
Owned with_detector(const MethodSpec& spec, PyObject* self, const FastCall& call, Work&& work) {
  // Two slots cover the longest argument list. The span is cut to the spec's argument count, so
  // `parse` sees exactly one or two slots, and an unused second slot stays null.
  PyObject* slots[2] = {nullptr, nullptr};
  // Arguments are parsed before the receiver is tested, so a bad call is reported as an argument
  // error even when `self` is not a detector.
  parse(spec.signature(), call, std::span<PyObject*>(slots, spec.arguments.size()));
  DetectorObject* object = detector_receiver(self);
  // The borrow lasts until this function returns. It therefore covers argument conversion,
  // detection and the building of the result objects that `work` returns.
  SharedBorrow borrow(object->borrow);
  return work(detector_of(object), slots);
}

// A parallel method over `texts` alone: `run(detector, texts)` gives one
// result per text, `make(result)` its Python object. The texts are freed
// before the objects are built.
template <typename Run, typename Make>
Owned parallel_entry(const MethodSpec& spec, PyObject* self, const FastCall& call, Run&& run,
                     Make&& make) {
  // The lambda captures `run` and `make` by reference; both outlive it, because it runs within
  // this call.
  return with_detector(spec, self, call, [&](const LanguageDetector& detector,
                                                  PyObject* const* slots) {
    // All texts are copied before `run` starts, so detection only ever sees owned strings.
    std::vector<std::string> texts = texts_argument(slots[0], "texts");
    const auto results = run(detector, texts);
    // After `drop`, the strings are gone. `results` must therefore hold no views into `texts` by
    // this point, and the multiple-language method converts its offsets inside `run` for that
    // reason.
    drop(texts);
    // `make` is applied once per result, in input order.
    return new_list(results, make);
  });
}

// There are no arguments to parse, so the receiver test and the borrow are done directly here
// rather than through `with_detector`.
Owned unload_language_models_entry(PyObject* self) {
  DetectorObject* object = detector_receiver(self);
  SharedBorrow borrow(object->borrow);
  unload_language_models(detector_of(object));
  return none();
}

// The single-text methods read the UTF-8 form in place: it lives in the str
// object, which the caller keeps alive for the whole call.

Owned detect_language_of_entry(PyObject* self, const FastCall& call) {
  return with_detector(kDetectLanguageOf, self, call,
                       [](const LanguageDetector& detector, PyObject* const* slots) {
                         const std::string_view text = to_utf8(slots[0], "text");
                         return optional_language_object(detect_language_of(detector, text));
                       });
}

Owned detect_languages_in_parallel_of_entry(PyObject* self, const FastCall& call) {
  // `detect_languages_in_parallel_of` yields one language per text, and `optional_language_object`
  // turns each into a `Language` or None.
  return parallel_entry(kDetectLanguagesInParallelOf, self, call,
                        detect_languages_in_parallel_of, optional_language_object);
}

Owned detect_multiple_languages_of_entry(PyObject* self, const FastCall& call) {
  return with_detector(kDetectMultipleLanguagesOf, self, call,
                       [](const LanguageDetector& detector, PyObject* const* slots) {
                         const std::string_view text = to_utf8(slots[0], "text");
                         // `to_utf8` gives a view, not a copy, of the str's UTF-8 form.
                         const std::vector<DetectionResult> sections =
                             detect_multiple_languages_of(detector, text);
                         // The sections come from detection in byte offsets into `text`, and
                         // `byte_to_char_offsets` turns them into character positions as Python
                         // indexes a str. For example, in "éa" the "a" starts at byte 2 but at
                         // character 1.
                         return section_list(byte_to_char_offsets(sections, text));
                       });
}

Owned detect_multiple_languages_in_parallel_of_entry(PyObject* self, const FastCall& call) {
  // `texts` here is the span of owned copies that `parallel_entry` passes to `run`.
  const auto run = [](const LanguageDetector& detector, std::span<const std::string> texts) {
    std::vector<std::vector<DetectionResult>> rows =
        detect_multiple_languages_in_parallel_of(detector, texts);
    // Character offsets need the texts, so they are converted before the
    // texts go.
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // This pairs `rows[i]` with `texts[i]`, which relies on one row per text in input order.
      rows[i] = byte_to_char_offsets(rows[i], texts[i]);
    }
    return rows;
  };
  return parallel_entry(kDetectMultipleLanguagesInParallelOf, self, call, run, section_list);
}

Owned compute_language_confidence_values_entry(PyObject* self, const FastCall& call) {
  return with_detector(kComputeLanguageConfidenceValues, self, call,
                       [](const LanguageDetector& detector, PyObject* const* slots) {
                         const std::string_view text = to_utf8(slots[0], "text");
                         // The list keeps the order in which `compute_language_confidence_values`
                         // returns its pairs.
                         return confidence_list(
                             compute_language_confidence_values(detector, text));
                       });
}

Owned compute_language_confidence_values_in_parallel_entry(PyObject* self,
                                                           const FastCall& call) {
  // Each text's vector of pairs becomes an inner list through `confidence_list`, so the result is
  // a list of lists.
  return parallel_entry(kComputeLanguageConfidenceValuesInParallel, self, call,
                        compute_language_confidence_values_in_parallel, confidence_list);
}

Owned compute_language_confidence_entry(PyObject* self, const FastCall& call) {
  return with_detector(kComputeLanguageConfidence, self, call,
                       [](const LanguageDetector& detector, PyObject* const* slots) {
                         const std::string_view text = to_utf8(slots[0], "text");
                         // The language is converted after the text, so when both arguments are
                         // wrong the error names `text`.
                         const Language language = extract_language_argument(slots[1], "language");
                         return new_float(compute_language_confidence(detector, text, language));
                       });
}

Owned compute_language_confidence_in_parallel_entry(PyObject* self, const FastCall& call) {
  return with_detector(
      kComputeLanguageConfidenceInParallel, self, call,
      [](const LanguageDetector& detector, PyObject* const* slots) {
        // `texts` is converted before `language`, so every text is copied, and a bad `texts` is
        // reported, before `language` is examined.
        std::vector<std::string> texts = texts_argument(slots[0], "texts");
        const Language language = extract_language_argument(slots[1], "language");
        const std::vector<double> values =
            compute_language_confidence_in_parallel(detector, texts, language);
        // Only the doubles are needed from here on, so the copies are freed before the float list
        // is built.
        drop(texts);
        // `new_float` serves directly as `make`, giving one float per text in input order.
        return new_list(values, new_float);
      });
}

}  // namespace

// The detector is taken by value and moved into the new object, so each Python object holds its
// own `LanguageDetector`.
Owned create_language_detector_object(LanguageDetector detector) {
  return allocate<DetectorObject>(language_detector_type(), std::move(detector));
}

PyTypeObject* create_language_detector_type_object() {
  // Static, so the rows stay alive while the type object points into them. A later call reuses the
  // table from the first call.
  static MethodTable methods{
      row<unload_language_models_entry>(kUnloadLanguageModels),
      row<detect_language_of_entry>(kDetectLanguageOf),
      row<detect_languages_in_parallel_of_entry>(kDetectLanguagesInParallelOf),
      row<detect_multiple_languages_of_entry>(kDetectMultipleLanguagesOf),
      row<detect_multiple_languages_in_parallel_of_entry>(kDetectMultipleLanguagesInParallelOf),
      row<compute_language_confidence_values_entry>(kComputeLanguageConfidenceValues),
      row<compute_language_confidence_values_in_parallel_entry>(
          kComputeLanguageConfidenceValuesInParallel),
      row<compute_language_confidence_entry>(kComputeLanguageConfidence),
      row<compute_language_confidence_in_parallel_entry>(kComputeLanguageConfidenceInParallel),
  };
  // `dealloc<DetectorObject>` is the destructor slot, and the `{0, nullptr}` entry ends the slot
  // list.
  PyType_Slot slots[] = {
      {Py_tp_doc, const_cast<char*>(kLanguageDetectorDoc)},
      {Py_tp_dealloc, reinterpret_cast<void*>(&dealloc<DetectorObject>)},
      {Py_tp_methods, methods.rows()},
      {0, nullptr},
  };
  // The fields are the qualified name, the basic size, the item size, the flags and the slots; an
  // item size of 0 gives every instance the same size. `Py_TPFLAGS_DISALLOW_INSTANTIATION` stops
  // Python code from calling `LanguageDetector()`, so instances are made in C++ through
  // `create_language_detector_object`.
  PyType_Spec spec = {
      "tavelo.LanguageDetector",
      static_cast<int>(sizeof(DetectorObject)),
      0,
      Py_TPFLAGS_DEFAULT | Py_TPFLAGS_DISALLOW_INSTANTIATION,
      slots,
  };
  return create_type(spec);
}

}  // namespace tavelo::py
