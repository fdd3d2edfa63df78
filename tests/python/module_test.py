"""The module object, its eleven classes and their type-level behaviour."""

import importlib
import subprocess
import sys
import unittest
import weakref

import tavelo

CLASS_NAMES = [
    "ConfidenceValue",
    "DetectionResult",
    "IsoCode639_1",
    "IsoCode639_3",
    "Language",
    "LanguageDetectorBuilder",
    "LanguageDetector",
    "LanguageModelFilesWriter",
    "TestDataFilesWriter",
    "UniqueNgramsWriter",
    "MostCommonNgramsWriter",
]

CONSTRUCTIBLE = {
    "ConfidenceValue": "(language, value)",
    "DetectionResult": "(start_index, end_index, word_count, language)",
    "IsoCode639_1": "(s)",
    "IsoCode639_3": "(s)",
    "Language": "(s)",
}

NOT_CONSTRUCTIBLE = [name for name in CLASS_NAMES if name not in CONSTRUCTIBLE]


class ModuleTest(unittest.TestCase):
    def test_all_lists_the_classes_in_registration_order(self):
        self.assertEqual(tavelo.__all__, CLASS_NAMES)
        self.assertEqual(tavelo.__doc__, "")
        public = sorted(n for n in dir(tavelo) if not n.startswith("_"))
        self.assertEqual(public, sorted(CLASS_NAMES))

    def test_reimport_returns_the_same_module_and_registers_nothing_again(self):
        classes = [getattr(tavelo, name) for name in CLASS_NAMES]
        del sys.modules["tavelo"]
        try:
            again = importlib.import_module("tavelo")
        finally:
            sys.modules["tavelo"] = tavelo
        self.assertIs(again, tavelo)
        self.assertEqual(again.__all__, CLASS_NAMES)
        self.assertEqual([getattr(again, n) for n in CLASS_NAMES], classes)

    def test_sub_interpreter_import_is_refused(self):
        # A fresh process: the main interpreter imports first, then a
        # sub-interpreter tries.
        script = (
            "import _xxsubinterpreters as sub, tavelo\n"
            "i = sub.create(isolated=False)\n"
            "try:\n"
            "    sub.run_string(i, 'import tavelo')\n"
            "except sub.RunFailedError as e:\n"
            "    print(e)\n"
        )
        out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                             check=True).stdout
        self.assertIn("ImportError", out)
        self.assertIn("sub-interpreters", out)

    def test_sub_interpreter_that_imported_first_keeps_the_module(self):
        script = (
            "import _xxsubinterpreters as sub\n"
            "i = sub.create(isolated=False)\n"
            "sub.run_string(i, 'import tavelo')\n"
            "try:\n"
            "    import tavelo\n"
            "except ImportError as e:\n"
            "    print('refused', e)\n"
        )
        out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                             check=True).stdout
        self.assertIn("refused", out)


class ClassShapeTest(unittest.TestCase):
    def test_module_and_qualified_names(self):
        for name in CLASS_NAMES:
            with self.subTest(name):
                cls = getattr(tavelo, name)
                self.assertEqual(cls.__module__, "tavelo")
                self.assertEqual(cls.__name__, name)
                self.assertEqual(repr(cls), f"<class 'tavelo.{name}'>")
                self.assertEqual(cls.__bases__, (object,))

    def test_text_signatures(self):
        for name in CLASS_NAMES:
            with self.subTest(name):
                self.assertEqual(getattr(tavelo, name).__text_signature__,
                                 CONSTRUCTIBLE.get(name))

    def test_docstrings(self):
        docs = {
            "ConfidenceValue": "This class describes a language's confidence value.\n\n"
                               "Attributes:\n\n    language (Language):\n"
                               "        The language associated with this confidence value.\n\n"
                               "    value (float):\n"
                               "        The language's confidence value which lies between "
                               "0.0 and 1.0.",
            "DetectionResult": "This struct describes a contiguous single-language\n"
                               "text section within a possibly mixed-language text.",
            "IsoCode639_1": "This enum specifies the ISO 639-1 code representations for the "
                            "supported languages.\n\nISO 639 is a standardized nomenclature "
                            "used to classify languages.",
            "IsoCode639_3": "This enum specifies the ISO 639-3 code representations for the "
                            "supported languages.\n\nISO 639 is a standardized nomenclature "
                            "used to classify languages.",
            "Language": "This enum specifies the so far 75 supported languages which can be "
                        "detected by *Tavelo*.",
            "LanguageDetectorBuilder": "This struct configures and creates an instance of "
                                       "[LanguageDetector].",
            "LanguageModelFilesWriter": "This struct creates language model files and writes "
                                        "them to a directory.",
            "TestDataFilesWriter": "This struct creates test data files for accuracy report "
                                   "generation\nand writes them to a directory.",
            "UniqueNgramsWriter": "This struct determines ngrams being unique to any specific "
                                  "language\nand writes them to a directory.",
            "MostCommonNgramsWriter": "This struct determines the most common ngrams for each "
                                      "supported language\nand writes them to a directory.",
        }
        for name, doc in docs.items():
            with self.subTest(name):
                self.assertEqual(getattr(tavelo, name).__doc__, doc)
        detector_doc = tavelo.LanguageDetector.__doc__
        self.assertTrue(detector_doc.startswith("This struct detects the language of text.\n\n"))
        self.assertEqual(len(detector_doc.split("\n")), 8)
        self.assertEqual(detector_doc.count("[`LanguageDetector`]"), 3)

    def test_method_text_signatures_and_docs(self):
        value_methods = {"__copy__": "($self)", "__deepcopy__": "($self, _memo)",
                         "__getstate__": "($self)", "__setstate__": "($self, state)",
                         "__getnewargs__": "($self)"}
        language_methods = {
            "all": "($cls)", "all_spoken_ones": "($cls)", "all_with_arabic_script": "($cls)",
            "all_with_cyrillic_script": "($cls)", "all_with_devanagari_script": "($cls)",
            "all_with_latin_script": "($cls)", "from_iso_code_639_1": "($cls, iso_code)",
            "from_iso_code_639_3": "($cls, iso_code)", "from_str": "($cls, string)"}
        tables = {
            "Language": dict(language_methods, **value_methods),
            "IsoCode639_1": dict({"from_str": "($cls, string)"}, **value_methods),
            "IsoCode639_3": dict({"from_str": "($cls, string)"}, **value_methods),
            "ConfidenceValue": value_methods,
            "DetectionResult": value_methods,
        }
        for class_name, methods in tables.items():
            cls = getattr(tavelo, class_name)
            for name, signature in methods.items():
                with self.subTest(f"{class_name}.{name}"):
                    method = getattr(cls, name)
                    self.assertEqual(method.__text_signature__, signature)
                    if name.startswith("__"):
                        self.assertIsNone(method.__doc__)
                    else:
                        self.assertTrue(method.__doc__.startswith("Return "))
        self.assertEqual(tavelo.Language.all.__doc__, "Return a set of all supported languages.")
        self.assertEqual(tavelo.Language.from_str.__doc__,
                         "Return the language associated with the string representation\n"
                         "passed to this method.\n\nRaises:\n    ValueError: if there is no "
                         "language for the given string representation")
        self.assertEqual(tavelo.IsoCode639_3.from_str.__doc__,
                         "Return the ISO 639-3 code associated with the string representation\n"
                         "passed to this method.\n\nRaises:\n    ValueError: if there is no "
                         "ISO 639-3 code for the given string representation")

    def test_getter_docs(self):
        cases = [
            ("Language", "name", ""),
            ("Language", "iso_code_639_1", "Return the ISO 639-1 code of this language."),
            ("Language", "iso_code_639_3", "Return the ISO 639-3 code of this language."),
            ("IsoCode639_1", "name", ""),
            ("IsoCode639_3", "name", ""),
            ("ConfidenceValue", "language", "Return the language of the associated confidence value."),
            ("ConfidenceValue", "value", "Return the confidence value for the associated language."
                                         "\n\nThe confidence value is a value between 0.0 and 1.0."),
            ("DetectionResult", "start_index",
             "Return the start index of the identified single-language substring."),
            ("DetectionResult", "end_index",
             "Return the end index of the identified single-language substring."),
            ("DetectionResult", "word_count",
             "Return the number of words being part of the identified\nsingle-language substring."),
            ("DetectionResult", "language",
             "Return the detected language of the identified single-language substring."),
        ]
        for class_name, name, doc in cases:
            with self.subTest(f"{class_name}.{name}"):
                self.assertEqual(vars(getattr(tavelo, class_name))[name].__doc__, doc)

    def test_classes_without_constructor_cannot_be_called(self):
        for name in NOT_CONSTRUCTIBLE:
            with self.subTest(name):
                with self.assertRaisesRegex(TypeError, f"tavelo.{name}"):
                    getattr(tavelo, name)()

    def test_no_class_can_be_subclassed(self):
        for name in CLASS_NAMES:
            with self.subTest(name):
                with self.assertRaises(TypeError):
                    type("Sub", (getattr(tavelo, name),), {})

    def test_class_objects_accept_new_attributes(self):
        tavelo.UniqueNgramsWriter.extra = 1
        try:
            self.assertEqual(tavelo.UniqueNgramsWriter.extra, 1)
        finally:
            del tavelo.UniqueNgramsWriter.extra


if __name__ == "__main__":
    unittest.main()
