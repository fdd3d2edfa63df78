"""Copying and pickling of the five value classes, and their pickled state."""

import copy
import math
import pickle
import struct
import unittest

from tavelo import ConfidenceValue, DetectionResult, IsoCode639_1, IsoCode639_3, Language

EN = Language.ENGLISH


def members_of(cls):
    return [v for n, v in vars(cls).items() if n.isupper()]


# One sample of each class, with another value of the same class.
SAMPLES = [
    (Language.ENGLISH, Language.GERMAN),
    (IsoCode639_1.EN, IsoCode639_1.DE),
    (IsoCode639_3.ENG, IsoCode639_3.DEU),
    (ConfidenceValue(EN, 0.5), ConfidenceValue(Language.FRENCH, 0.125)),
    (DetectionResult(0, 5, 1, EN), DetectionResult(3, 2 ** 40, 7, Language.GERMAN)),
]

EVERY_VALUE = (members_of(Language) + members_of(IsoCode639_1) + members_of(IsoCode639_3) + [
    ConfidenceValue(lang, value) for lang in members_of(Language)
    for value in (0.0, 1.0, 1 / 3, -0.0, float("inf"))] + [
    DetectionResult(0, 0, 0, Language.AFRIKAANS),
    DetectionResult(2 ** 31 - 1, 2 ** 31, 2 ** 63 - 1, Language.AZERBAIJANI),
    DetectionResult(7, 3, 1, Language.ZULU),
])


class CopyTest(unittest.TestCase):
    def test_copies_are_new_equal_objects(self):
        for value, _ in SAMPLES:
            for make in (copy.copy, copy.deepcopy, lambda v: v.__copy__(),
                         lambda v: v.__deepcopy__({})):
                with self.subTest(repr(value)):
                    made = make(value)
                    self.assertIs(type(made), type(value))
                    self.assertEqual(made, value)
                    self.assertIsNot(made, value)

    def test_deepcopy_leaves_the_memo_alone(self):
        memo = {1: 2}
        for value, _ in SAMPLES:
            value.__deepcopy__(memo)
        self.assertEqual(memo, {1: 2})

    def test_deepcopy_of_a_container(self):
        inner = [ConfidenceValue(EN, 0.5)] * 2
        made = copy.deepcopy(inner)
        self.assertEqual(made, inner)
        self.assertIs(made[0], made[1])  # the interpreter's memo still works


class PickleRoundTripTest(unittest.TestCase):
    def test_every_value_through_every_protocol_from_2(self):
        for protocol in range(2, pickle.HIGHEST_PROTOCOL + 1):
            for value in EVERY_VALUE:
                with self.subTest(protocol=protocol, value=repr(value)):
                    loaded = pickle.loads(pickle.dumps(value, protocol))
                    self.assertIs(type(loaded), type(value))
                    if isinstance(value, ConfidenceValue) and math.isnan(value.value):
                        continue
                    self.assertEqual(loaded, value)

    def test_protocols_0_and_1_are_refused_by_the_interpreter(self):
        for value, _ in SAMPLES:
            for protocol in (0, 1):
                with self.subTest(protocol=protocol, value=repr(value)):
                    with self.assertRaises(TypeError):
                        pickle.dumps(value, protocol)

    def test_nan_survives(self):
        loaded = pickle.loads(pickle.dumps(ConfidenceValue(EN, float("nan"))))
        self.assertTrue(math.isnan(loaded.value))

    def test_result_with_a_number_from_2_63_cannot_be_loaded(self):
        data = pickle.dumps(DetectionResult(2 ** 63, 2 ** 63, 1, EN))
        with self.assertRaises(TypeError) as caught:
            pickle.loads(data)
        self.assertEqual(str(caught.exception), "cannot unpickle 'tavelo.DetectionResult' object")

    def test_getnewargs(self):
        self.assertEqual(Language.BOKMAL.__getnewargs__(), ("Bokmal",))
        self.assertEqual(IsoCode639_1.EN.__getnewargs__(), ("en",))
        self.assertEqual(IsoCode639_3.ENG.__getnewargs__(), ("eng",))
        args = ConfidenceValue(EN, 0.5).__getnewargs__()
        self.assertEqual(args, (EN, 0.5))
        self.assertIsNot(args[0], EN)
        self.assertEqual(DetectionResult(0, 5, 1, EN).__getnewargs__(), (0, 5, 1, EN))
        for value in EVERY_VALUE:
            with self.subTest(repr(value)):
                rebuilt = type(value)(*value.__getnewargs__())
                if not (isinstance(value, ConfidenceValue) and math.isnan(value.value)):
                    self.assertEqual(rebuilt, value)


class StateBytesTest(unittest.TestCase):
    WORKED_EXAMPLES = [
        (Language.ENGLISH, "80 03 58 07 00 00 00 45 6E 67 6C 69 73 68 2E"),
        (IsoCode639_1.EN, "80 03 58 02 00 00 00 45 4E 2E"),
        (IsoCode639_3.ENG, "80 03 58 03 00 00 00 45 4E 47 2E"),
        (ConfidenceValue(EN, 0.5),
         "80 03 7D 28 58 08 00 00 00 6C 61 6E 67 75 61 67 65 58 07 00 00 00 45 6E 67 6C 69 73 "
         "68 58 05 00 00 00 76 61 6C 75 65 47 3F E0 00 00 00 00 00 00 75 2E"),
        (DetectionResult(0, 5, 1, EN),
         "80 03 7D 28 58 0B 00 00 00 73 74 61 72 74 5F 69 6E 64 65 78 4A 00 00 00 00 58 09 00 "
         "00 00 65 6E 64 5F 69 6E 64 65 78 4A 05 00 00 00 58 0A 00 00 00 77 6F 72 64 5F 63 6F "
         "75 6E 74 4A 01 00 00 00 58 08 00 00 00 6C 61 6E 67 75 61 67 65 58 07 00 00 00 45 6E "
         "67 6C 69 73 68 75 2E"),
    ]

    def test_worked_examples_byte_for_byte(self):
        for value, expected in self.WORKED_EXAMPLES:
            with self.subTest(repr(value)):
                state = value.__getstate__()
                self.assertIs(type(state), bytes)
                self.assertEqual(state, bytes.fromhex(expected))
                self.assertEqual(value.__getstate__(), state)

    def test_large_integers_use_long1(self):
        state = DetectionResult(2 ** 31, 0, 0, EN).__getstate__()
        self.assertIn(bytes.fromhex("8A 09 00 00 00 80 00 00 00 00 00"), state)
        state = DetectionResult(2 ** 63, 2 ** 63, 1, EN).__getstate__()
        self.assertEqual(len(state), 103)
        longest = DetectionResult(2 ** 64 - 1, 2 ** 31, 2 ** 40, Language.AZERBAIJANI)
        self.assertEqual(len(longest.__getstate__()), 113)

    def test_state_lengths(self):
        for value in members_of(Language):
            self.assertEqual(len(value.__getstate__()), 8 + len(value.__getnewargs__()[0]))
        for value in members_of(IsoCode639_1):
            self.assertEqual(len(value.__getstate__()), 10)
        for value in members_of(IsoCode639_3):
            self.assertEqual(len(value.__getstate__()), 11)

    def test_float_bits_are_kept(self):
        for value in (-0.0, float("inf"), float("-inf"), 1e-310):
            state = ConfidenceValue(EN, value).__getstate__()
            self.assertIn(b"G" + struct.pack(">d", value), state)

    def test_states_load_as_plain_values(self):
        self.assertEqual(pickle.loads(Language.ENGLISH.__getstate__()), "English")
        self.assertEqual(pickle.loads(IsoCode639_1.EN.__getstate__()), "EN")
        self.assertEqual(pickle.loads(IsoCode639_3.ENG.__getstate__()), "ENG")
        self.assertEqual(pickle.loads(ConfidenceValue(EN, 0.5).__getstate__()),
                         {"language": "English", "value": 0.5})
        self.assertEqual(pickle.loads(DetectionResult(0, 5, 1, EN).__getstate__()),
                         {"start_index": 0, "end_index": 5, "word_count": 1, "language": "English"})


def state_of(obj):
    return pickle.dumps(obj, protocol=3)


class SetStateTest(unittest.TestCase):
    def test_each_class_reads_back_its_own_state(self):
        for value in EVERY_VALUE:
            with self.subTest(repr(value)):
                other = SAMPLES[[s[0].__class__ for s in SAMPLES].index(type(value))][0]
                read = other.__setstate__(value.__getstate__())
                self.assertIs(type(read), type(value))
                self.assertIsNot(read, other)
                self.assertEqual(read, value)

    def test_receiver_is_left_unchanged(self):
        for value, other in SAMPLES:
            with self.subTest(repr(value)):
                before = repr(value)
                read = value.__setstate__(other.__getstate__())
                self.assertEqual(read, other)
                self.assertEqual(repr(value), before)

    def test_unreadable_states(self):
        for value, _ in SAMPLES:
            name = type(value).__name__
            state = value.__getstate__()
            bad = [b"", state + b".", state + b"\x00", b"\x80\x03N."]
            bad += [state[:n] for n in range(len(state))]
            for data in bad:
                with self.subTest(name, data=data):
                    with self.assertRaises(TypeError) as caught:
                        value.__setstate__(data)
                    self.assertEqual(str(caught.exception),
                                     f"cannot unpickle 'tavelo.{name}' object")

    def test_states_of_other_classes_are_refused(self):
        cases = [
            (Language.ENGLISH, IsoCode639_1.EN),
            (IsoCode639_1.EN, Language.ENGLISH),
            (IsoCode639_1.EN, IsoCode639_3.ENG),
            (IsoCode639_3.ENG, IsoCode639_1.EN),
            (ConfidenceValue(EN, 0.5), DetectionResult(0, 5, 1, EN)),
            (DetectionResult(0, 5, 1, EN), ConfidenceValue(EN, 0.5)),
        ]
        for receiver, other in cases:
            with self.subTest(f"{receiver!r} <- {other!r}"):
                with self.assertRaises(TypeError):
                    receiver.__setstate__(other.__getstate__())

    def test_language_state_forms(self):
        accepted = [("English",), ("English", None), {"English": 1}, (b"English",),
                    ("x", "y", "English"), "English"]
        for form in accepted:
            with self.subTest(form=form):
                self.assertEqual(EN.__setstate__(state_of(form)), EN)
        refused = [b"English", ["English"], "english", "ENGLISH", "EN",
                   {"English": 1, "German": 2}, {}, 17, None, True, 1.5, {"English"}]
        for form in refused:
            with self.subTest(form=form):
                with self.assertRaises(TypeError):
                    EN.__setstate__(state_of(form))

    def test_states_made_by_the_interpreter_with_memo_opcodes(self):
        for protocol in range(0, pickle.HIGHEST_PROTOCOL + 1):
            with self.subTest(protocol=protocol):
                self.assertEqual(EN.__setstate__(pickle.dumps("German", protocol)),
                                 Language.GERMAN)
                data = pickle.dumps({"language": "German", "value": 0.25}, protocol)
                self.assertEqual(ConfidenceValue(EN, 0).__setstate__(data),
                                 ConfidenceValue(Language.GERMAN, 0.25))

    def test_confidence_value_state_forms(self):
        cv = ConfidenceValue(EN, 0.5)
        cases = [
            ({"language": "English", "value": 1}, ConfidenceValue(EN, 1.0)),
            ({"value": 2.5, "language": "German"}, ConfidenceValue(Language.GERMAN, 2.5)),
            ({"language": "English", "value": 0.5, "extra": [1, 2]}, cv),
            ({b"language": "English", b"value": 0.5}, cv),
            (["English", 0.5, "third"], cv),
            (("English", 0.5), cv),
        ]
        for form, expected in cases:
            with self.subTest(form=form):
                self.assertEqual(cv.__setstate__(state_of(form)), expected)
        nan = cv.__setstate__(state_of({"language": "English", "value": float("nan")}))
        self.assertTrue(math.isnan(nan.value))
        refused = [
            {"language": "English", "value": True},
            {"language": "English", "value": "0.5"},
            {"language": "English"},
            {"language": "English", "value": 2 ** 63},
            {"language": "English", "value": 0.5, "extra": 2 ** 64},
            {"language": "English", "value": 0.5, 1: 2},
            {"language": b"English", "value": 0.5},
            ["English"],
            "English",
        ]
        for form in refused:
            with self.subTest(form=form):
                with self.assertRaises(TypeError):
                    cv.__setstate__(state_of(form))

    def test_detection_result_state_forms(self):
        r = DetectionResult(0, 5, 1, EN)
        fields = {"start_index": 0, "end_index": 5, "word_count": 1, "language": "English"}
        self.assertEqual(r.__setstate__(state_of(dict(fields, text="ignored"))), r)
        self.assertEqual(r.__setstate__(state_of((0, 5, 1, "English", "more"))), r)
        self.assertEqual(r.__setstate__(state_of(dict(fields, start_index=2 ** 63 - 1))),
                         DetectionResult(2 ** 63 - 1, 5, 1, EN))
        refused = [
            {("Start_Index" if k == "start_index" else k): v for k, v in fields.items()},
            dict(fields, start_index=-1),
            dict(fields, start_index=3.0),
            dict(fields, start_index=True),
            dict(fields, start_index=2 ** 63),
            (0, 5, 1),
        ]
        for form in refused:
            with self.subTest(form=form):
                with self.assertRaises(TypeError):
                    r.__setstate__(state_of(form))
        # A field named twice: written by hand, a dict cannot hold it.
        doubled = (b"\x80\x03}(X\x0b\x00\x00\x00start_indexK\x00X\t\x00\x00\x00end_indexK\x05"
                   b"X\t\x00\x00\x00end_indexK\x05X\n\x00\x00\x00word_countK\x01"
                   b"X\x08\x00\x00\x00languageX\x07\x00\x00\x00Englishu.")
        with self.assertRaises(TypeError):
            r.__setstate__(doubled)


if __name__ == "__main__":
    unittest.main()
