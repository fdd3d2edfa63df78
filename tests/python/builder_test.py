"""LanguageDetectorBuilder: class methods, setters, build() and their errors.

A builder has no getters; the languages it holds are read back from a built
detector: the confidence values of a text without words list every language
of the detector (all 0.0).
"""

import contextlib
import math
import os
import subprocess
import sys
import unittest

from tavelo import IsoCode639_1, IsoCode639_3, Language, LanguageDetector, LanguageDetectorBuilder

EMPTY_MESSAGE = "LanguageDetector needs at least 1 language to choose from"
DISTANCE_MESSAGE = "Minimum relative distance must lie in between 0.0 and 0.99"


@contextlib.contextmanager
def quiet_stderr():
    """Sends the process's standard error (where stops write their report)
    to the null device for the block."""
    saved = os.dup(2)
    try:
        with open(os.devnull, "w") as null:
            os.dup2(null.fileno(), 2)
        yield
    finally:
        os.dup2(saved, 2)
        os.close(saved)


def languages_of(builder):
    detector = builder.build()
    values = detector.compute_language_confidence_values("")
    return {value.language for value in values}


class ClassMethodTest(unittest.TestCase):
    def test_fixed_sets(self):
        cases = [
            (LanguageDetectorBuilder.from_all_languages, Language.all()),
            (LanguageDetectorBuilder.from_all_spoken_languages, Language.all_spoken_ones()),
            (LanguageDetectorBuilder.from_all_languages_with_arabic_script,
             Language.all_with_arabic_script()),
            (LanguageDetectorBuilder.from_all_languages_with_cyrillic_script,
             Language.all_with_cyrillic_script()),
            (LanguageDetectorBuilder.from_all_languages_with_devanagari_script,
             Language.all_with_devanagari_script()),
            (LanguageDetectorBuilder.from_all_languages_with_latin_script,
             Language.all_with_latin_script()),
        ]
        for make, expected in cases:
            with self.subTest(make.__name__):
                builder = make()
                self.assertIs(type(builder), LanguageDetectorBuilder)
                self.assertEqual(languages_of(builder), expected)
        self.assertEqual(len(Language.all()), 75)
        spoken = languages_of(LanguageDetectorBuilder.from_all_spoken_languages())
        self.assertEqual(len(spoken), 74)
        self.assertNotIn(Language.LATIN, spoken)

    def test_given_languages_and_codes(self):
        EN, DE = Language.ENGLISH, Language.GERMAN
        cases = [
            (LanguageDetectorBuilder.from_languages(EN, DE), {EN, DE}),
            (LanguageDetectorBuilder.from_languages(EN), {EN}),
            (LanguageDetectorBuilder.from_languages(EN, EN), {EN}),
            (LanguageDetectorBuilder.from_iso_codes_639_1(IsoCode639_1.EN, IsoCode639_1.DE),
             {EN, DE}),
            (LanguageDetectorBuilder.from_iso_codes_639_3(IsoCode639_3.ENG), {EN}),
            (LanguageDetectorBuilder.from_iso_codes_639_3(IsoCode639_3.LAT, IsoCode639_3.ZUL,
                                                          IsoCode639_3.LAT),
             {Language.LATIN, Language.ZULU}),
            (LanguageDetectorBuilder.from_all_languages_without(EN, DE),
             Language.all() - {EN, DE}),
            (LanguageDetectorBuilder.from_all_languages_without(), Language.all()),
            (LanguageDetectorBuilder.from_all_languages_without(*(Language.all() - {DE})), {DE}),
        ]
        for builder, expected in cases:
            with self.subTest(sorted(language.name for language in expected)[:3]):
                self.assertEqual(languages_of(builder), expected)

    def test_every_code_names_its_language(self):
        for language in Language.all():
            with self.subTest(language.name):
                self.assertEqual(
                    languages_of(LanguageDetectorBuilder.from_iso_codes_639_1(
                        language.iso_code_639_1)), {language})
                self.assertEqual(
                    languages_of(LanguageDetectorBuilder.from_iso_codes_639_3(
                        language.iso_code_639_3)), {language})

    def test_empty_sets_raise_value_error(self):
        cases = [
            lambda: LanguageDetectorBuilder.from_languages(),
            lambda: LanguageDetectorBuilder.from_iso_codes_639_1(),
            lambda: LanguageDetectorBuilder.from_iso_codes_639_3(),
            lambda: LanguageDetectorBuilder.from_all_languages_without(*Language.all()),
            lambda: LanguageDetectorBuilder.from_all_languages_without(
                *Language.all(), Language.ENGLISH),
        ]
        for index, call in enumerate(cases):
            with self.subTest(index):
                with self.assertRaises(ValueError) as caught, quiet_stderr():
                    call()
                self.assertIs(type(caught.exception), ValueError)
                self.assertEqual(str(caught.exception), EMPTY_MESSAGE)

    def test_empty_set_is_reported_to_stderr_once(self):
        script = (
            "import tavelo\n"
            "try:\n"
            "    tavelo.LanguageDetectorBuilder.from_languages()\n"
            "except ValueError as error:\n"
            "    print(error)\n")
        result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, EMPTY_MESSAGE + "\n")
        self.assertEqual(result.stderr.count(EMPTY_MESSAGE), 1)

    def test_argument_errors(self):
        B = LanguageDetectorBuilder
        cases = [
            (lambda: B.from_languages(Language.ENGLISH, "GERMAN"),
             "'str' object cannot be cast as 'Language'"),
            (lambda: B.from_languages([Language.ENGLISH]),
             "'list' object cannot be cast as 'Language'"),
            (lambda: B.from_languages(IsoCode639_1.EN),
             "'IsoCode639_1' object cannot be cast as 'Language'"),
            (lambda: B.from_all_languages_without(None),
             "'NoneType' object cannot be cast as 'Language'"),
            (lambda: B.from_iso_codes_639_1(IsoCode639_3.ENG),
             "'IsoCode639_3' object cannot be cast as 'IsoCode639_1'"),
            (lambda: B.from_iso_codes_639_3(IsoCode639_1.EN),
             "'IsoCode639_1' object cannot be cast as 'IsoCode639_3'"),
            (lambda: B.from_iso_codes_639_1(Language.ENGLISH),
             "'Language' object cannot be cast as 'IsoCode639_1'"),
            # A wrong element wins over the empty set check: conversion comes first.
            (lambda: B.from_all_languages_without(*Language.all(), 1),
             "'int' object cannot be cast as 'Language'"),
            (lambda: B.from_languages(languages=Language.ENGLISH),
             "LanguageDetectorBuilder.from_languages() got an unexpected keyword argument "
             "'languages'"),
            (lambda: B.from_iso_codes_639_1(IsoCode639_1.EN, iso_codes=IsoCode639_1.DE),
             "LanguageDetectorBuilder.from_iso_codes_639_1() got an unexpected keyword "
             "argument 'iso_codes'"),
            (lambda: B.from_all_languages().with_minimum_relative_distance(),
             "LanguageDetectorBuilder.with_minimum_relative_distance() missing 1 required "
             "positional argument: 'distance'"),
            (lambda: B.from_all_languages().with_minimum_relative_distance(0.1, 0.2),
             "LanguageDetectorBuilder.with_minimum_relative_distance() takes 1 positional "
             "arguments but 2 were given"),
            (lambda: B.from_all_languages().with_minimum_relative_distance(value=0.1),
             "LanguageDetectorBuilder.with_minimum_relative_distance() got an unexpected "
             "keyword argument 'value'"),
            (lambda: B.from_all_languages().with_minimum_relative_distance(0.1, **{"\ud800": 1}),
             "LanguageDetectorBuilder.with_minimum_relative_distance() got an unexpected "
             "keyword argument '\ufffd'"),
            (lambda: B.from_all_languages().with_minimum_relative_distance("0.1"),
             "argument 'distance': must be real number, not str"),
            (lambda: B.from_all_languages().with_minimum_relative_distance(None),
             "argument 'distance': must be real number, not NoneType"),
        ]
        for call, message in cases:
            with self.subTest(message):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), message)

    def test_methods_without_arguments_refuse_them(self):
        builder = LanguageDetectorBuilder.from_all_languages()
        for call in (lambda: LanguageDetectorBuilder.from_all_languages(1),
                     lambda: LanguageDetectorBuilder.from_all_spoken_languages(x=1),
                     lambda: builder.with_low_accuracy_mode(True),
                     lambda: builder.with_preloaded_language_models(1),
                     lambda: builder.build(1)):
            with self.assertRaisesRegex(TypeError, "takes no (keyword )?arguments"):
                call()

    def test_class_methods_ignore_the_class_they_are_called_on(self):
        builder = LanguageDetectorBuilder.from_all_languages()
        made = builder.from_languages(Language.GERMAN)
        self.assertIs(type(made), LanguageDetectorBuilder)
        self.assertIsNot(made, builder)
        self.assertEqual(languages_of(made), {Language.GERMAN})


class SetterTest(unittest.TestCase):
    def setUp(self):
        self.builder = LanguageDetectorBuilder.from_languages(Language.ENGLISH, Language.GERMAN)

    def test_accepted_distances(self):
        class Real:
            def __float__(self):
                return 0.5

        for distance in (0.0, 0.99, 0, 0.5, False, -0.0, Real()):
            with self.subTest(repr(distance)):
                self.assertIs(self.builder.with_minimum_relative_distance(distance), self.builder)
        self.assertIs(self.builder.with_minimum_relative_distance(distance=0.25), self.builder)

    def test_refused_distances(self):
        for distance in (0.991, -0.01, 1, True, math.nan, -math.nan, math.inf, -math.inf):
            with self.subTest(repr(distance)):
                with self.assertRaises(ValueError) as caught:
                    self.builder.with_minimum_relative_distance(distance)
                self.assertEqual(str(caught.exception), DISTANCE_MESSAGE)
        # The builder stays usable after a refusal.
        self.assertIs(self.builder.with_minimum_relative_distance(0.1), self.builder)

    def test_conversion_errors_other_than_type_error_pass_unchanged(self):
        with self.assertRaises(OverflowError):
            self.builder.with_minimum_relative_distance(10 ** 400)

    def test_setters_return_the_receiver_and_chain(self):
        b = self.builder
        self.assertIs(b.with_low_accuracy_mode(), b)
        self.assertIs(b.with_preloaded_language_models(), b)
        self.assertIs(b.with_low_accuracy_mode().with_preloaded_language_models()
                      .with_minimum_relative_distance(0.3), b)

    def test_foreign_receiver(self):
        # The interpreter's method descriptors test the receiver before the
        # method runs; the refusal names the class either way.
        cases = [
            lambda: LanguageDetectorBuilder.with_low_accuracy_mode(Language.ENGLISH),
            lambda: LanguageDetectorBuilder.with_preloaded_language_models(1),
            lambda: LanguageDetectorBuilder.build("builder"),
            lambda: LanguageDetectorBuilder.with_minimum_relative_distance(None, 0.5),
        ]
        for index, call in enumerate(cases):
            with self.subTest(index):
                with self.assertRaisesRegex(TypeError, "LanguageDetectorBuilder"):
                    call()

    def test_reentry_from_the_distance_conversion_is_refused(self):
        builder = self.builder
        seen = []

        class Reentering:
            def __init__(self, action):
                self.action = action

            def __float__(self):
                try:
                    self.action()
                except RuntimeError as error:
                    seen.append(str(error))
                return 0.5

        actions = [builder.with_low_accuracy_mode, builder.with_preloaded_language_models,
                   builder.build, lambda: builder.with_minimum_relative_distance(0.1)]
        for action in actions:
            self.assertIs(builder.with_minimum_relative_distance(Reentering(action)), builder)
        self.assertEqual(seen, ["Already borrowed"] * len(actions))

        # A raising conversion releases the borrow as well.
        class Failing:
            def __float__(self):
                raise KeyError("boom")

        with self.assertRaises(KeyError):
            builder.with_minimum_relative_distance(Failing())
        self.assertIs(builder.with_low_accuracy_mode(), builder)
        self.assertIs(type(builder.build()), LanguageDetector)

    def test_other_builders_are_not_borrowed(self):
        other = LanguageDetectorBuilder.from_all_languages()

        class Reentering:
            def __float__(self):
                other.with_low_accuracy_mode()
                other.build()
                return 0.5

        self.assertIs(self.builder.with_minimum_relative_distance(Reentering()), self.builder)


class BuildTest(unittest.TestCase):
    def test_build_gives_independent_detectors(self):
        builder = LanguageDetectorBuilder.from_languages(Language.GREEK, Language.ENGLISH)
        first = builder.build()
        second = builder.build()
        self.assertIs(type(first), LanguageDetector)
        self.assertIsNot(first, second)
        builder.with_low_accuracy_mode().with_minimum_relative_distance(0.5)
        third = builder.build()
        for detector in (first, second, third):
            self.assertEqual(detector.detect_language_of("Καλημέρα κόσμε"), Language.GREEK)

    def test_builder_outlives_nothing_it_built(self):
        builder = LanguageDetectorBuilder.from_languages(Language.KOREAN, Language.ENGLISH)
        detector = builder.build()
        del builder
        self.assertEqual(detector.detect_language_of("안녕하세요"), Language.KOREAN)

    def test_flag_combinations_build(self):
        # Preloading and low-accuracy mode load models at build time; over an
        # empty data tree that loads nothing and must not fail.
        for preload in (False, True):
            for low in (False, True):
                for languages in ((Language.ENGLISH,), (Language.ENGLISH, Language.GERMAN)):
                    with self.subTest(preload=preload, low=low, count=len(languages)):
                        builder = LanguageDetectorBuilder.from_languages(*languages)
                        if preload:
                            builder.with_preloaded_language_models()
                        if low:
                            builder.with_low_accuracy_mode()
                        detector = builder.build()
                        self.assertEqual(languages_of(builder), set(languages))
                        self.assertIsNone(detector.detect_language_of(""))


class DocumentationTest(unittest.TestCase):
    SIGNATURES = {
        "from_all_languages": "($cls)",
        "from_all_spoken_languages": "($cls)",
        "from_all_languages_with_arabic_script": "($cls)",
        "from_all_languages_with_cyrillic_script": "($cls)",
        "from_all_languages_with_devanagari_script": "($cls)",
        "from_all_languages_with_latin_script": "($cls)",
        "from_all_languages_without": "($cls, *languages)",
        "from_languages": "($cls, *languages)",
        "from_iso_codes_639_1": "($cls, *iso_codes)",
        "from_iso_codes_639_3": "($cls, *iso_codes)",
        "with_minimum_relative_distance": "($self, distance)",
        "with_preloaded_language_models": "($self)",
        "with_low_accuracy_mode": "($self)",
        "build": "($self)",
    }

    def test_method_table(self):
        public = [name for name in vars(LanguageDetectorBuilder) if not name.startswith("__")]
        self.assertEqual(public, list(self.SIGNATURES))
        for name, signature in self.SIGNATURES.items():
            with self.subTest(name):
                method = getattr(LanguageDetectorBuilder, name)
                self.assertEqual(method.__text_signature__, signature)
                self.assertTrue(method.__doc__)
        for name in ("from_iso_codes_639_1", "from_iso_codes_639_3",
                     "with_minimum_relative_distance"):
            self.assertIn("ValueError", getattr(LanguageDetectorBuilder, name).__doc__)

    def test_class(self):
        self.assertEqual(LanguageDetectorBuilder.__doc__,
                         "This struct configures and creates an instance of [LanguageDetector].")
        with self.assertRaises(TypeError):
            LanguageDetectorBuilder()
        builder = LanguageDetectorBuilder.from_all_languages()
        self.assertFalse(hasattr(builder, "__dict__"))


if __name__ == "__main__":
    unittest.main()
