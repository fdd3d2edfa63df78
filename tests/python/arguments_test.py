"""Argument lists and argument conversions of every calling form."""

import unittest

from tavelo import ConfidenceValue, DetectionResult, IsoCode639_1, IsoCode639_3, Language

EN = Language.ENGLISH


class ArgumentListTest(unittest.TestCase):
    """The binding layer's TypeError texts, for constructors (tuple and dict)
    and for methods (vectorcall with keyword names)."""

    CASES = [
        # (call, message)
        (lambda: ConfidenceValue(),
         "ConfidenceValue.__new__() missing 2 required positional arguments: "
         "'language' and 'value'"),
        (lambda: ConfidenceValue(EN),
         "ConfidenceValue.__new__() missing 1 required positional argument: 'value'"),
        (lambda: ConfidenceValue(value=0.5),
         "ConfidenceValue.__new__() missing 1 required positional argument: 'language'"),
        (lambda: DetectionResult(),
         "DetectionResult.__new__() missing 4 required positional arguments: "
         "'start_index', 'end_index', 'word_count', and 'language'"),
        (lambda: DetectionResult(0, 1),
         "DetectionResult.__new__() missing 2 required positional arguments: "
         "'word_count' and 'language'"),
        (lambda: DetectionResult(0, word_count=1),
         "DetectionResult.__new__() missing 2 required positional arguments: "
         "'end_index' and 'language'"),
        (lambda: DetectionResult(0, 1, 2),
         "DetectionResult.__new__() missing 1 required positional argument: 'language'"),
        (lambda: ConfidenceValue(EN, 0.5, 1),
         "ConfidenceValue.__new__() takes 2 positional arguments but 3 were given"),
        (lambda: Language("English", "German"),
         "Language.__new__() takes 1 positional arguments but 2 were given"),
        (lambda: ConfidenceValue(EN, 0.5, weight=1),
         "ConfidenceValue.__new__() got an unexpected keyword argument 'weight'"),
        (lambda: ConfidenceValue(EN, 0.5, language=EN),
         "ConfidenceValue.__new__() got multiple values for argument 'language'"),
        (lambda: IsoCode639_1(string="en"),
         "IsoCode639_1.__new__() got an unexpected keyword argument 'string'"),
        # A name that is not valid Unicode is shown with each lone surrogate
        # as U+FFFD (it used to raise UnicodeEncodeError).
        (lambda: ConfidenceValue(**{"\ud800": 1}),
         "ConfidenceValue.__new__() got an unexpected keyword argument '\ufffd'"),
        (lambda: DetectionResult(0, 1, 1, EN, **{"wört\udc80\ud83d\ude00!": 1}),
         "DetectionResult.__new__() got an unexpected keyword argument "
         "'wört\ufffd\ufffd\ufffd!'"),
        (lambda: Language.from_str("English", **{"\udfff": 1}),
         "Language.from_str() got an unexpected keyword argument '\ufffd'"),
        (lambda: EN.__deepcopy__({}, **{"x\ud800": 1}),
         "Language.__deepcopy__() got an unexpected keyword argument 'x\ufffd'"),
        # Surplus positionals are refused before keywords are looked at, and
        # keywords before missing names are reported.
        (lambda: ConfidenceValue(EN, 0.5, 1, weight=1),
         "ConfidenceValue.__new__() takes 2 positional arguments but 3 were given"),
        (lambda: ConfidenceValue(weight=1),
         "ConfidenceValue.__new__() got an unexpected keyword argument 'weight'"),
        # Methods and class methods.
        (lambda: Language.from_str(),
         "Language.from_str() missing 1 required positional argument: 'string'"),
        (lambda: Language.from_str("a", "b"),
         "Language.from_str() takes 1 positional arguments but 2 were given"),
        (lambda: Language.from_str(s="English"),
         "Language.from_str() got an unexpected keyword argument 's'"),
        (lambda: Language.from_str("English", string="English"),
         "Language.from_str() got multiple values for argument 'string'"),
        (lambda: IsoCode639_3.from_str(),
         "IsoCode639_3.from_str() missing 1 required positional argument: 'string'"),
        (lambda: Language.from_iso_code_639_1(),
         "Language.from_iso_code_639_1() missing 1 required positional argument: 'iso_code'"),
        (lambda: EN.__deepcopy__(),
         "Language.__deepcopy__() missing 1 required positional argument: '_memo'"),
        (lambda: EN.__deepcopy__({}, {}),
         "Language.__deepcopy__() takes 1 positional arguments but 2 were given"),
        (lambda: ConfidenceValue(EN, 0.5).__setstate__(),
         "ConfidenceValue.__setstate__() missing 1 required positional argument: 'state'"),
        (lambda: DetectionResult(0, 1, 1, EN).__setstate__(b"", state=b""),
         "DetectionResult.__setstate__() got multiple values for argument 'state'"),
    ]

    def test_messages(self):
        for call, message in self.CASES:
            with self.subTest(message):
                with self.assertRaises(TypeError) as caught:
                    call()
                self.assertEqual(str(caught.exception), message)

    def test_keywords_are_accepted_in_any_order(self):
        self.assertEqual(ConfidenceValue(value=0.5, language=EN), ConfidenceValue(EN, 0.5))
        self.assertEqual(
            DetectionResult(language=EN, word_count=1, end_index=5, start_index=0),
            DetectionResult(0, 5, 1, EN))
        self.assertEqual(Language.from_str(string="German"), Language.GERMAN)
        self.assertEqual(EN.__deepcopy__(_memo={}), EN)
        self.assertEqual(Language(s="German"), Language.GERMAN)

    def test_methods_without_arguments_refuse_any(self):
        for value in (EN, IsoCode639_1.EN, ConfidenceValue(EN, 0.5), DetectionResult(0, 1, 1, EN)):
            for name in ("__copy__", "__getstate__", "__getnewargs__"):
                with self.subTest(type(value).__name__ + "." + name):
                    with self.assertRaisesRegex(TypeError, "takes no arguments"):
                        getattr(value, name)(1)
        with self.assertRaisesRegex(TypeError, "takes no arguments"):
            Language.all(1)


class ArgumentConversionTest(unittest.TestCase):
    CASES = [
        # (call, exception, message)
        (lambda: Language(5), TypeError, "argument 's': 'int' object cannot be cast as 'str'"),
        (lambda: Language.from_str(5), TypeError,
         "argument 'string': 'int' object cannot be cast as 'str'"),
        (lambda: IsoCode639_1(b"en"), TypeError,
         "argument 's': 'bytes' object cannot be cast as 'str'"),
        (lambda: Language.from_iso_code_639_1(IsoCode639_3.ENG), TypeError,
         "argument 'iso_code': 'IsoCode639_3' object cannot be cast as 'IsoCode639_1'"),
        (lambda: Language.from_iso_code_639_3("eng"), TypeError,
         "argument 'iso_code': 'str' object cannot be cast as 'IsoCode639_3'"),
        (lambda: ConfidenceValue("ENGLISH", 0.5), TypeError,
         "argument 'language': 'str' object cannot be cast as 'Language'"),
        (lambda: ConfidenceValue(EN, "x"), TypeError,
         "argument 'value': must be real number, not str"),
        (lambda: ConfidenceValue(EN, 10 ** 400), OverflowError, None),
        (lambda: DetectionResult(0.0, 5, 1, EN), TypeError,
         "argument 'start_index': 'float' object cannot be interpreted as an integer"),
        (lambda: DetectionResult(0, "5", 1, EN), TypeError,
         "argument 'end_index': 'str' object cannot be interpreted as an integer"),
        (lambda: DetectionResult(0, 5, None, EN), TypeError,
         "argument 'word_count': 'NoneType' object cannot be interpreted as an integer"),
        (lambda: DetectionResult(-1, 5, 1, EN), OverflowError, None),
        (lambda: DetectionResult(0, 2 ** 64, 1, EN), OverflowError, None),
        (lambda: DetectionResult(0, 5, 1, "English"), TypeError,
         "argument 'language': 'str' object cannot be cast as 'Language'"),
        (lambda: EN.__deepcopy__(None), TypeError,
         "argument '_memo': 'NoneType' object cannot be cast as 'dict'"),
        (lambda: EN.__setstate__("English"), TypeError,
         "argument 'state': 'str' object cannot be cast as 'bytes'"),
        (lambda: EN.__setstate__(bytearray(EN.__getstate__())), TypeError,
         "argument 'state': 'bytearray' object cannot be cast as 'bytes'"),
        (lambda: Language("\ud800"), UnicodeEncodeError, None),
    ]

    def test_conversion_errors(self):
        for call, exception, message in self.CASES:
            with self.subTest(message or exception.__name__):
                with self.assertRaises(exception) as caught:
                    call()
                self.assertIs(type(caught.exception), exception)
                if message is not None:
                    self.assertEqual(str(caught.exception), message)

    def test_arguments_are_converted_in_order(self):
        # The first argument at fault is the one named.
        with self.assertRaisesRegex(TypeError, "argument 'start_index'"):
            DetectionResult("a", "b", 1, "c")
        with self.assertRaisesRegex(TypeError, "argument 'language'"):
            ConfidenceValue("a", "b")

    def test_index_and_float_protocols_are_used(self):
        class Index:
            def __index__(self):
                return 7

        class Real:
            def __float__(self):
                return 0.25

        self.assertEqual(DetectionResult(Index(), Index(), Index(), EN).end_index, 7)
        self.assertEqual(ConfidenceValue(EN, Real()).value, 0.25)
        self.assertEqual(ConfidenceValue(EN, Index()).value, 7.0)
        self.assertEqual(ConfidenceValue(EN, True).value, 1.0)

    def test_subclasses_of_str_dict_and_bytes_are_accepted(self):
        class Text(str):
            pass

        class Memo(dict):
            pass

        class State(bytes):
            pass

        self.assertEqual(Language(Text("German")), Language.GERMAN)
        self.assertEqual(EN.__deepcopy__(Memo()), EN)
        self.assertEqual(EN.__setstate__(State(Language.GERMAN.__getstate__())), Language.GERMAN)


if __name__ == "__main__":
    unittest.main()
