"""The value records ConfidenceValue and DetectionResult."""

import unittest

from tavelo import ConfidenceValue, DetectionResult, Language

EN = Language.ENGLISH


class ConfidenceValueTest(unittest.TestCase):
    def test_string_forms(self):
        cases = [
            # (value, str, repr value)
            (1.0, "(ENGLISH, 1)", "1"),
            (0.5, "(ENGLISH, 0.5)", "0.5"),
            (0.0, "(ENGLISH, 0)", "0"),
            (-0.0, "(ENGLISH, -0)", "-0"),
            (5, "(ENGLISH, 5)", "5"),
            (2 / 3, "(ENGLISH, 0.66667)", "0.6666666666666666"),
            (0.123456789, "(ENGLISH, 0.12346)", "0.123456789"),
            (0.999999, "(ENGLISH, 1)", "0.999999"),
            (0.000004, "(ENGLISH, 0)", "0.000004"),
            (0.123465, "(ENGLISH, 0.12347)", "0.123465"),    # product exactly 12346.5
            (0.000005, "(ENGLISH, 0.00001)", "0.000005"),    # product exactly 0.5
            (-0.000005, "(ENGLISH, -0.00001)", "-0.000005"),  # halves away from zero
            (1e-7, "(ENGLISH, 0)", "0.0000001"),
            (1e21, "(ENGLISH, " + "1" + "0" * 21 + ")", "1" + "0" * 21),
            (1e305, "(ENGLISH, inf)", "1" + "0" * 305),
            (float("inf"), "(ENGLISH, inf)", "inf"),
            (float("-inf"), "(ENGLISH, -inf)", "-inf"),
            (float("nan"), "(ENGLISH, NaN)", "NaN"),
            (5e-324, "(ENGLISH, 0)", "0." + "0" * 323 + "5"),
        ]
        for value, short, long in cases:
            with self.subTest(value=value):
                cv = ConfidenceValue(EN, value)
                self.assertEqual(str(cv), short)
                self.assertEqual(repr(cv), f"ConfidenceValue(language=Language.ENGLISH, value={long})")

    def test_repr_digits_read_back_as_the_same_double(self):
        import random
        rng = random.Random(7)
        for _ in range(300):
            value = rng.random() * 10 ** rng.randint(-20, 20)
            text = repr(ConfidenceValue(EN, value)).split("value=")[1][:-1]
            self.assertNotIn("e", text)
            self.assertEqual(float(text), value)

    def test_getters(self):
        cv = ConfidenceValue(Language.GERMAN, 0.25)
        self.assertEqual(cv.language, Language.GERMAN)
        self.assertIsNot(cv.language, Language.GERMAN)
        self.assertIsNot(cv.language, cv.language)
        self.assertIs(type(cv.value), float)
        self.assertEqual(cv.value, 0.25)
        self.assertEqual(str(ConfidenceValue(Language.BOKMAL, 0.5)), "(BOKMAL, 0.5)")

    def test_no_range_check(self):
        for value in (-3.5, 7.0, float("inf")):
            self.assertEqual(ConfidenceValue(EN, value).value, value)

    def test_equality(self):
        a = ConfidenceValue(EN, 0.5)
        self.assertTrue(a == ConfidenceValue(EN, 0.5))
        self.assertFalse(a != ConfidenceValue(EN, 0.5))
        self.assertFalse(a == ConfidenceValue(Language.FRENCH, 0.5))
        self.assertFalse(a == ConfidenceValue(EN, 0.25))
        self.assertTrue(ConfidenceValue(EN, 0.0) == ConfidenceValue(EN, -0.0))
        self.assertFalse(a == 0.5)
        self.assertTrue(a != 0.5)
        self.assertTrue(a != (EN, 0.5))
        n = ConfidenceValue(EN, float("nan"))
        self.assertFalse(n == n)
        self.assertTrue(n != n)

    def test_ne_follows_the_other_operands_eq(self):
        class Always:
            def __eq__(self, other):
                return True

        a = ConfidenceValue(EN, 0.5)
        self.assertTrue(a == Always())
        self.assertFalse(a != Always())

        class Broken:
            def __eq__(self, other):
                raise ArithmeticError("no")

        with self.assertRaises(ArithmeticError):
            a != Broken()


class DetectionResultTest(unittest.TestCase):
    def test_string_forms(self):
        r = DetectionResult(0, 5, 1, EN)
        self.assertEqual(str(r), "(0, 5, 1, ENGLISH)")
        self.assertEqual(repr(r), "DetectionResult(start_index=0, end_index=5, word_count=1, "
                                  "language=Language.ENGLISH)")
        big = DetectionResult(2 ** 64 - 1, 0, 2 ** 63, Language.CHINESE)
        self.assertEqual(str(big), f"({2 ** 64 - 1}, 0, {2 ** 63}, CHINESE)")

    def test_getters(self):
        r = DetectionResult(2 ** 64 - 1, 3, 4, Language.GERMAN)
        self.assertEqual(r.start_index, 18446744073709551615)
        self.assertEqual((r.end_index, r.word_count), (3, 4))
        self.assertEqual(r.language, Language.GERMAN)
        self.assertIsNot(r.language, Language.GERMAN)

    def test_no_relation_between_fields_is_required(self):
        r = DetectionResult(5, 2, 0, Language.GERMAN)
        self.assertEqual((r.start_index, r.end_index, r.word_count), (5, 2, 0))

    def test_equality(self):
        r = DetectionResult(0, 5, 1, EN)
        self.assertTrue(r == DetectionResult(0, 5, 1, EN))
        for other in (DetectionResult(1, 5, 1, EN), DetectionResult(0, 6, 1, EN),
                      DetectionResult(0, 5, 2, EN), DetectionResult(0, 5, 1, Language.GERMAN)):
            with self.subTest(repr(other)):
                self.assertFalse(r == other)
                self.assertTrue(r != other)
        self.assertFalse(r == (0, 5, 1, EN))
        self.assertTrue(r != (0, 5, 1, EN))


RECORDS = [
    ConfidenceValue(EN, 0.5),
    DetectionResult(0, 5, 1, EN),
]


class RecordShapeTest(unittest.TestCase):
    def test_no_ordering_and_no_hash(self):
        for record in RECORDS:
            with self.subTest(type(record).__name__):
                for compare in (lambda: record < record, lambda: record <= record,
                                lambda: record > record, lambda: record >= record):
                    with self.assertRaises(TypeError):
                        compare()
                with self.assertRaises(TypeError):
                    hash(record)

    def test_fields_are_read_only_and_no_attribute_can_be_added(self):
        import weakref
        for record in RECORDS:
            with self.subTest(type(record).__name__):
                for name in [n for n in dir(type(record)) if not n.startswith("_")]:
                    with self.assertRaises(AttributeError):
                        setattr(record, name, getattr(record, name))
                with self.assertRaises(AttributeError):
                    record.extra = 1
                self.assertFalse(hasattr(record, "__dict__"))
                with self.assertRaises(TypeError):
                    weakref.ref(record)


if __name__ == "__main__":
    unittest.main()
