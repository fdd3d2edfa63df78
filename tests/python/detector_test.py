"""LanguageDetector: the nine detection methods, their conversions and errors,
odd input, and many Python threads sharing detectors.

The built-in data tree may hold no models, so the expectations here come from
the rules alone: a text in a script that only one language writes (Greek,
Korean, Armenian, ...) is that language with confidence 1.0; a text without
words gives no language and all-zero confidence values.
"""

import math
import threading
import time
import unittest

from tavelo import (ConfidenceValue, DetectionResult, Language, LanguageDetector,
                    LanguageDetectorBuilder)

GREEK_TEXT = "Καλημέρα κόσμε"
KOREAN_TEXT = "안녕하세요 친구"

# Texts whose script belongs to one language: the rules decide them.
RULE_CASES = [
    ("Καλημέρα κόσμε", Language.GREEK),
    ("안녕하세요 친구", Language.KOREAN),
    ("こんにちは世界", Language.JAPANESE),
    ("你好世界", Language.CHINESE),
    ("Բարեւ աշխարհ", Language.ARMENIAN),
    ("გამარჯობა", Language.GEORGIAN),
    ("สวัสดีครับ", Language.THAI),
    ("שלום עולם", Language.HEBREW),
    ("નમસ્તે", Language.GUJARATI),
    ("ਸਤ ਸ੍ਰੀ", Language.PUNJABI),
    ("வணக்கம்", Language.TAMIL),
    ("నమస్కారం", Language.TELUGU),
    # Latin words inside right-to-left text: the Hebrew words outvote them.
    ("שלום hello עולם", Language.HEBREW),
]

# Texts without any word: no language, no sections, all values 0.0.
WORDLESS_TEXTS = [
    "",
    " ",
    " \t\n\r\u00a0\u2003 ",
    "123 456.789",
    "!?;:,.-()[]{}«»\"'",
    "\0",
    "\0\0 \0",
    "😀🎉👍🏽",
    "\u0301\u0308\u0327",  # combining marks without a base letter
    "\u200b\u200d\ufeff",
]


def all_languages_detector():
    return LanguageDetectorBuilder.from_all_languages().build()


class DetectorTestCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.detector = all_languages_detector()
        cls.pair = LanguageDetectorBuilder.from_languages(Language.GREEK, Language.KOREAN).build()


class SingleTextTest(DetectorTestCase):
    def test_rules_decide_scripts_of_one_language(self):
        for text, language in RULE_CASES:
            with self.subTest(language.name):
                d = self.detector
                self.assertEqual(d.detect_language_of(text), language)
                values = d.compute_language_confidence_values(text)
                self.assertEqual(len(values), 75)
                self.assertTrue(all(type(v) is ConfidenceValue for v in values))
                self.assertEqual((values[0].language, values[0].value), (language, 1.0))
                self.assertEqual({v.value for v in values[1:]}, {0.0})
                # Ties after the first come in language order.
                self.assertEqual([v.language for v in values[1:]],
                                 sorted(v.language for v in values[1:]))
                self.assertEqual(d.compute_language_confidence(text, language), 1.0)
                self.assertEqual(d.compute_language_confidence(text, Language.ENGLISH), 0.0)

    def test_wordless_texts(self):
        for text in WORDLESS_TEXTS:
            with self.subTest(repr(text)):
                for d in (self.detector, self.pair):
                    self.assertIsNone(d.detect_language_of(text))
                    self.assertEqual(d.detect_multiple_languages_of(text), [])
                    values = d.compute_language_confidence_values(text)
                    self.assertEqual({v.value for v in values}, {0.0})
                    self.assertEqual(len(values), len({v.language for v in values}))
                    self.assertEqual(d.compute_language_confidence(text, Language.GREEK), 0.0)
        languages = {v.language for v in self.pair.compute_language_confidence_values("")}
        self.assertEqual(languages, {Language.GREEK, Language.KOREAN})

    def test_language_outside_the_detector(self):
        self.assertEqual(self.pair.compute_language_confidence(GREEK_TEXT, Language.GREEK), 1.0)
        self.assertEqual(self.pair.compute_language_confidence(GREEK_TEXT, Language.ENGLISH), 0.0)
        self.assertEqual(self.pair.compute_language_confidence(KOREAN_TEXT, Language.GREEK), 0.0)
        values = self.pair.compute_language_confidence_values(GREEK_TEXT)
        self.assertEqual([(v.language, v.value) for v in values],
                         [(Language.GREEK, 1.0), (Language.KOREAN, 0.0)])

    def test_results_are_new_objects(self):
        first = self.pair.compute_language_confidence_values(GREEK_TEXT)
        second = self.pair.compute_language_confidence_values(GREEK_TEXT)
        self.assertEqual(first, second)
        self.assertIsNot(first, second)
        self.assertIsNot(first[0], second[0])
        self.assertIs(type(self.pair.compute_language_confidence(GREEK_TEXT, Language.GREEK)),
                      float)

    def test_str_subclass_is_accepted(self):
        class Text(str):
            pass

        self.assertEqual(self.detector.detect_language_of(Text(GREEK_TEXT)), Language.GREEK)
        self.assertEqual(self.detector.detect_languages_in_parallel_of([Text(KOREAN_TEXT)]),
                         [Language.KOREAN])

    def test_huge_text(self):
        # About 100 MB of UTF-8.
        text = "Καλημέρα " * (100 * 2 ** 20 // len("Καλημέρα ".encode()))
        self.assertEqual(self.detector.detect_language_of(text), Language.GREEK)


class SectionTest(DetectorTestCase):
    def check_tiling(self, text, sections):
        self.assertTrue(all(type(s) is DetectionResult for s in sections))
        if sections:
            self.assertEqual(sections[0].start_index, 0)
            self.assertEqual(sections[-1].end_index, len(text))
        for before, after in zip(sections, sections[1:]):
            self.assertEqual(before.end_index, after.start_index)

    def test_sections_count_characters(self):
        # Every character here is two or three bytes in UTF-8: byte offsets
        # would overshoot the text.
        text = "Καλημέρα κόσμε 안녕하세요 친구"
        sections = self.detector.detect_multiple_languages_of(text)
        self.check_tiling(text, sections)
        self.assertEqual([s.language for s in sections], [Language.GREEK, Language.KOREAN])
        self.assertEqual(text[sections[0].start_index:sections[0].end_index].strip(),
                         "Καλημέρα κόσμε")
        self.assertEqual(text[sections[1].start_index:sections[1].end_index].strip(),
                         "안녕하세요 친구")
        self.assertEqual([s.word_count for s in sections], [2, 2])

    def test_single_language_text_is_one_section(self):
        for text, language in RULE_CASES:
            with self.subTest(language.name):
                sections = self.detector.detect_multiple_languages_of(text)
                self.check_tiling(text, sections)
                self.assertEqual([s.language for s in sections], [language])

    def test_astral_characters_count_once(self):
        text = "😀 Καλημέρα κόσμε 😀"
        sections = self.detector.detect_multiple_languages_of(text)
        self.check_tiling(text, sections)
        self.assertEqual([s.language for s in sections], [Language.GREEK])


class ParallelTest(DetectorTestCase):
    TEXTS = [text for text, _ in RULE_CASES] + WORDLESS_TEXTS + ["hello world", GREEK_TEXT]

    def singles(self, detector, texts):
        return {
            "languages": [detector.detect_language_of(t) for t in texts],
            "values": [detector.compute_language_confidence_values(t) for t in texts],
            "confidence": [detector.compute_language_confidence(t, Language.GREEK) for t in texts],
            "sections": [detector.detect_multiple_languages_of(t) for t in texts],
        }

    def parallels(self, detector, texts):
        return {
            "languages": detector.detect_languages_in_parallel_of(texts),
            "values": detector.compute_language_confidence_values_in_parallel(texts),
            "confidence": detector.compute_language_confidence_in_parallel(texts, Language.GREEK),
            "sections": detector.detect_multiple_languages_in_parallel_of(texts),
        }

    def assert_same_results(self, expected, got):
        # Confidence values are the same bits on every call; the order among
        # the zeros of a wordless text follows the detector's set, so values
        # are compared per language.
        for key in expected:
            if key == "values":
                self.assertEqual(len(expected[key]), len(got[key]))
                for want, have in zip(expected[key], got[key]):
                    self.assertEqual({v.language: v.value for v in want},
                                     {v.language: v.value for v in have})
            elif key == "confidence":
                self.assertEqual(expected[key], got[key])
            else:
                self.assertEqual(expected[key], got[key], key)

    def test_parallel_equals_single(self):
        for detector in (self.detector, self.pair):
            self.assert_same_results(self.singles(detector, self.TEXTS),
                                     self.parallels(detector, self.TEXTS))

    def test_order_repeats_and_lengths(self):
        texts = [KOREAN_TEXT, GREEK_TEXT * 2000, KOREAN_TEXT, "", GREEK_TEXT] * 40
        got = self.parallels(self.pair, texts)
        self.assert_same_results(self.singles(self.pair, texts), got)
        self.assertEqual(got["languages"][:5], [Language.KOREAN, Language.GREEK, Language.KOREAN,
                                                None, Language.GREEK])

    def test_empty_and_single(self):
        for method in ("detect_languages_in_parallel_of",
                       "compute_language_confidence_values_in_parallel",
                       "detect_multiple_languages_in_parallel_of"):
            with self.subTest(method):
                self.assertEqual(getattr(self.detector, method)([]), [])
                self.assertEqual(getattr(self.detector, method)(()), [])
        self.assertEqual(self.detector.compute_language_confidence_in_parallel([], Language.GREEK),
                         [])
        self.assertEqual(self.detector.detect_languages_in_parallel_of([GREEK_TEXT]),
                         [Language.GREEK])

    def test_sequences_of_every_kind(self):
        class Texts:
            """A sequence by protocol alone."""

            def __len__(self):
                return 2

            def __getitem__(self, index):
                if index >= 2:
                    raise IndexError(index)
                return (GREEK_TEXT, KOREAN_TEXT)[index]

        expected = [Language.GREEK, Language.KOREAN]
        for texts in ([GREEK_TEXT, KOREAN_TEXT], (GREEK_TEXT, KOREAN_TEXT), Texts()):
            with self.subTest(type(texts).__name__):
                self.assertEqual(self.detector.detect_languages_in_parallel_of(texts), expected)

    def test_confidence_for_language_outside_the_detector(self):
        self.assertEqual(
            self.pair.compute_language_confidence_in_parallel([GREEK_TEXT, KOREAN_TEXT, ""],
                                                              Language.ENGLISH),
            [0.0, 0.0, 0.0])
        values = self.pair.compute_language_confidence_in_parallel([GREEK_TEXT, KOREAN_TEXT],
                                                                   Language.KOREAN)
        self.assertEqual(values, [0.0, 1.0])
        self.assertTrue(all(type(v) is float for v in values))

    def test_section_offsets_are_per_text(self):
        texts = ["Καλημέρα κόσμε 안녕하세요 친구", "안녕하세요 Καλημέρα κόσμε", ""]
        got = self.detector.detect_multiple_languages_in_parallel_of(texts)
        self.assertEqual(got, [self.detector.detect_multiple_languages_of(t) for t in texts])
        self.assertEqual(got[0][-1].end_index, len(texts[0]))
        self.assertEqual(got[1][-1].end_index, len(texts[1]))
        self.assertEqual(got[2], [])


class ArgumentTest(DetectorTestCase):
    def test_argument_errors(self):
        d = self.detector
        G = Language.GREEK
        cases = [
            # (call, exception type, message)
            (lambda: d.detect_language_of(), TypeError,
             "LanguageDetector.detect_language_of() missing 1 required positional argument: "
             "'text'"),
            (lambda: d.detect_language_of("a", "b"), TypeError,
             "LanguageDetector.detect_language_of() takes 1 positional arguments but 2 were "
             "given"),
            (lambda: d.detect_language_of(texts="a"), TypeError,
             "LanguageDetector.detect_language_of() got an unexpected keyword argument 'texts'"),
            (lambda: d.compute_language_confidence("a"), TypeError,
             "LanguageDetector.compute_language_confidence() missing 1 required positional "
             "argument: 'language'"),
            (lambda: d.compute_language_confidence_in_parallel(), TypeError,
             "LanguageDetector.compute_language_confidence_in_parallel() missing 2 required "
             "positional arguments: 'texts' and 'language'"),
            (lambda: d.compute_language_confidence("a", G, language=G), TypeError,
             "LanguageDetector.compute_language_confidence() got multiple values for argument "
             "'language'"),
            (lambda: d.detect_multiple_languages_in_parallel_of(text=["a"]), TypeError,
             "LanguageDetector.detect_multiple_languages_in_parallel_of() got an unexpected "
             "keyword argument 'text'"),
            (lambda: d.detect_language_of(5), TypeError,
             "argument 'text': 'int' object cannot be cast as 'str'"),
            (lambda: d.detect_multiple_languages_of(b"text"), TypeError,
             "argument 'text': 'bytes' object cannot be cast as 'str'"),
            (lambda: d.compute_language_confidence_values(None), TypeError,
             "argument 'text': 'NoneType' object cannot be cast as 'str'"),
            (lambda: d.compute_language_confidence(["a"], G), TypeError,
             "argument 'text': 'list' object cannot be cast as 'str'"),
            (lambda: d.compute_language_confidence("a", "GREEK"), TypeError,
             "argument 'language': 'str' object cannot be cast as 'Language'"),
            # The text is converted before the language.
            (lambda: d.compute_language_confidence(1, "GREEK"), TypeError,
             "argument 'text': 'int' object cannot be cast as 'str'"),
            (lambda: d.detect_languages_in_parallel_of("text"), TypeError,
             "argument 'texts': Can't extract `str` to `Vec`"),
            (lambda: d.detect_multiple_languages_in_parallel_of(""), TypeError,
             "argument 'texts': Can't extract `str` to `Vec`"),
            (lambda: d.compute_language_confidence_values_in_parallel(["a", 1]), TypeError,
             "argument 'texts': 'int' object cannot be cast as 'str'"),
            (lambda: d.compute_language_confidence_in_parallel(["a", None], G), TypeError,
             "argument 'texts': 'NoneType' object cannot be cast as 'str'"),
            (lambda: d.detect_languages_in_parallel_of({"a", "b"}), TypeError,
             "argument 'texts': 'set' object cannot be cast as 'Sequence'"),
            (lambda: d.detect_languages_in_parallel_of(iter(["a"])), TypeError,
             "argument 'texts': 'list_iterator' object cannot be cast as 'Sequence'"),
            (lambda: d.detect_languages_in_parallel_of({"a": 1}), TypeError,
             "argument 'texts': 'dict' object cannot be cast as 'Sequence'"),
            (lambda: d.detect_languages_in_parallel_of(None), TypeError,
             "argument 'texts': 'NoneType' object cannot be cast as 'Sequence'"),
            (lambda: d.detect_languages_in_parallel_of(b"ab"), TypeError,
             "argument 'texts': 'int' object cannot be cast as 'str'"),
            (lambda: d.compute_language_confidence_in_parallel("a", "GREEK"), TypeError,
             "argument 'texts': Can't extract `str` to `Vec`"),
            (lambda: d.compute_language_confidence_in_parallel(["a"], "GREEK"), TypeError,
             "argument 'language': 'str' object cannot be cast as 'Language'"),
            (lambda: d.unload_language_models(1), TypeError, None),
        ]
        for call, exception, message in cases:
            with self.subTest(message):
                with self.assertRaises(exception) as caught:
                    call()
                self.assertIs(type(caught.exception), exception)
                if message is not None:
                    self.assertEqual(str(caught.exception), message)

    def test_lone_surrogates_raise_the_encoding_error(self):
        d = self.detector
        bad = "ab\ud800cd"
        calls = [
            lambda: d.detect_language_of(bad),
            lambda: d.detect_multiple_languages_of(bad),
            lambda: d.compute_language_confidence_values(bad),
            lambda: d.compute_language_confidence(bad, Language.GREEK),
            lambda: d.detect_languages_in_parallel_of(["ok", bad]),
            lambda: d.detect_multiple_languages_in_parallel_of([bad]),
            lambda: d.compute_language_confidence_values_in_parallel((bad,)),
            lambda: d.compute_language_confidence_in_parallel([bad], Language.GREEK),
        ]
        for index, call in enumerate(calls):
            with self.subTest(index):
                with self.assertRaises(UnicodeEncodeError):
                    call()

    def test_sequence_failures(self):
        class Failing:
            def __init__(self, error):
                self.error = error

            def __len__(self):
                return 1

            def __getitem__(self, index):
                raise self.error

        with self.assertRaises(KeyError):
            self.detector.detect_languages_in_parallel_of(Failing(KeyError("x")))
        with self.assertRaises(TypeError) as caught:
            self.detector.detect_languages_in_parallel_of(Failing(TypeError("bad item")))
        self.assertEqual(str(caught.exception), "argument 'texts': bad item")

        class NoLength:
            def __len__(self):
                raise ValueError("no length")

            def __getitem__(self, index):
                if index:
                    raise IndexError(index)
                return GREEK_TEXT

        class HugeLength(NoLength):
            def __len__(self):
                return 2 ** 62

        # The length is a hint only; iteration decides.
        for texts in (NoLength(), HugeLength()):
            self.assertEqual(self.detector.detect_languages_in_parallel_of(texts),
                             [Language.GREEK])

    def test_keywords(self):
        d = self.detector
        G = Language.GREEK
        self.assertEqual(d.detect_language_of(text=GREEK_TEXT), G)
        self.assertEqual(d.detect_languages_in_parallel_of(texts=[GREEK_TEXT]), [G])
        self.assertEqual(len(d.detect_multiple_languages_of(text=GREEK_TEXT)), 1)
        self.assertEqual(len(d.detect_multiple_languages_in_parallel_of(texts=[GREEK_TEXT])), 1)
        self.assertEqual(d.compute_language_confidence_values(text=GREEK_TEXT)[0].language, G)
        self.assertEqual(
            d.compute_language_confidence_values_in_parallel(texts=[GREEK_TEXT])[0][0].language,
            G)
        self.assertEqual(d.compute_language_confidence(language=G, text=GREEK_TEXT), 1.0)
        self.assertEqual(d.compute_language_confidence(GREEK_TEXT, language=G), 1.0)
        self.assertEqual(d.compute_language_confidence_in_parallel(language=G,
                                                                   texts=[GREEK_TEXT]), [1.0])

    def test_foreign_receiver(self):
        builder = LanguageDetectorBuilder.from_all_languages()
        for name in ("detect_language_of", "unload_language_models"):
            with self.subTest(name):
                with self.assertRaisesRegex(TypeError, "LanguageDetector"):
                    getattr(LanguageDetector, name)(builder, GREEK_TEXT)

    def test_reentry_through_a_sequence_is_allowed(self):
        # The shared borrow is held while the texts are read; reading code
        # that calls the same detector again is fine.
        detector = self.detector

        class Texts:
            def __len__(self):
                return 1

            def __getitem__(self, index):
                if index:
                    raise IndexError(index)
                self.inner = detector.detect_languages_in_parallel_of([KOREAN_TEXT])
                detector.unload_language_models()
                return GREEK_TEXT

        texts = Texts()
        self.assertEqual(detector.detect_languages_in_parallel_of(texts), [Language.GREEK])
        self.assertEqual(texts.inner, [Language.KOREAN])


class UnloadTest(unittest.TestCase):
    def test_unload_keeps_detectors_usable(self):
        texts = [text for text, _ in RULE_CASES]
        low = (LanguageDetectorBuilder.from_languages(Language.GREEK, Language.KOREAN)
               .with_low_accuracy_mode().with_preloaded_language_models().build())
        single = LanguageDetectorBuilder.from_languages(Language.GREEK).build()
        full = all_languages_detector()
        before = [d.detect_languages_in_parallel_of(texts) for d in (low, single, full)]
        for d in (low, single, full, full):
            self.assertIsNone(d.unload_language_models())
        after = [d.detect_languages_in_parallel_of(texts) for d in (low, single, full)]
        self.assertEqual(before, after)
        self.assertEqual(single.detect_language_of(KOREAN_TEXT), None)
        self.assertEqual(single.detect_language_of(GREEK_TEXT), Language.GREEK)


class ThreadStressTest(unittest.TestCase):
    THREADS = 16
    SECONDS = 3.0
    MAX_ROUNDS = 1000

    def test_threads_share_detectors(self):
        detectors = [
            all_languages_detector(),
            LanguageDetectorBuilder.from_languages(Language.GREEK, Language.KOREAN,
                                                   Language.HEBREW).build(),
            LanguageDetectorBuilder.from_all_languages().with_low_accuracy_mode().build(),
        ]
        texts = [text for text, _ in RULE_CASES] + WORDLESS_TEXTS[:4] + [
            "Καλημέρα κόσμε 안녕하세요 친구", "hello world"]
        expected = []
        for d in detectors:
            expected.append((
                [d.detect_language_of(t) for t in texts],
                [d.detect_multiple_languages_of(t) for t in texts],
                [d.compute_language_confidence(t, Language.GREEK) for t in texts],
            ))
        failures = []
        rounds = [0] * self.THREADS
        deadline = time.monotonic() + self.SECONDS

        def work(worker):
            try:
                for round_index in range(self.MAX_ROUNDS):
                    if time.monotonic() > deadline:
                        break
                    index = (worker + round_index) % len(detectors)
                    d = detectors[index]
                    languages, sections, greek = expected[index]
                    step = (worker + round_index) % 4
                    if step == 0:
                        got = [d.detect_language_of(t) for t in texts]
                        if got != languages:
                            failures.append(("single", worker, got))
                    elif step == 1:
                        got = d.detect_languages_in_parallel_of(texts)
                        if got != languages:
                            failures.append(("parallel", worker, got))
                        got = d.detect_multiple_languages_in_parallel_of(texts)
                        if got != sections:
                            failures.append(("sections", worker, got))
                    elif step == 2:
                        got = d.compute_language_confidence_in_parallel(texts, Language.GREEK)
                        if any(not math.isclose(a, b, abs_tol=1e-9)
                               for a, b in zip(got, greek)) or len(got) != len(greek):
                            failures.append(("confidence", worker, got))
                    else:
                        if d.unload_language_models() is not None:
                            failures.append(("unload", worker))
                    rounds[worker] += 1
            except BaseException as error:  # noqa: BLE001 - reported below
                failures.append(("raised", worker, repr(error)))

        threads = [threading.Thread(target=work, args=(i,)) for i in range(self.THREADS)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(timeout=120)
        self.assertFalse(any(thread.is_alive() for thread in threads), "threads hung")
        self.assertEqual(failures, [])
        self.assertTrue(all(count > 0 for count in rounds), rounds)


class DocumentationTest(unittest.TestCase):
    SIGNATURES = {
        "unload_language_models": "($self)",
        "detect_language_of": "($self, text)",
        "detect_languages_in_parallel_of": "($self, texts)",
        "detect_multiple_languages_of": "($self, text)",
        "detect_multiple_languages_in_parallel_of": "($self, texts)",
        "compute_language_confidence_values": "($self, text)",
        "compute_language_confidence_values_in_parallel": "($self, texts)",
        "compute_language_confidence": "($self, text, language)",
        "compute_language_confidence_in_parallel": "($self, texts, language)",
    }

    def test_method_table(self):
        public = [name for name in vars(LanguageDetector) if not name.startswith("__")]
        self.assertEqual(public, list(self.SIGNATURES))
        for name, signature in self.SIGNATURES.items():
            with self.subTest(name):
                method = getattr(LanguageDetector, name)
                self.assertEqual(method.__text_signature__, signature)
                self.assertTrue(method.__doc__)
                if name.endswith("_in_parallel_of") or name.endswith("_in_parallel"):
                    self.assertIn("multiple threads", method.__doc__)
        for name in ("detect_multiple_languages_of", "detect_multiple_languages_in_parallel_of"):
            self.assertIn("experimental", getattr(LanguageDetector, name).__doc__)

    def test_class(self):
        with self.assertRaises(TypeError):
            LanguageDetector()
        detector = all_languages_detector()
        self.assertFalse(hasattr(detector, "__dict__"))
        with self.assertRaises(AttributeError):
            detector.extra = 1


if __name__ == "__main__":
    unittest.main()
