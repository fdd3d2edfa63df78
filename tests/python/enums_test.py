"""The enumeration classes Language, IsoCode639_1 and IsoCode639_3."""

import struct
import unittest

from tavelo import IsoCode639_1, IsoCode639_3, Language

MASK = (1 << 64) - 1


def rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & MASK


def siphash(k0, k1, data, c_rounds=1, d_rounds=3):
    """A straightforward SipHash-c-d, written from the algorithm's definition."""
    v = [k0 ^ 0x736F6D6570736575, k1 ^ 0x646F72616E646F6D,
         k0 ^ 0x6C7967656E657261, k1 ^ 0x7465646279746573]

    def sipround():
        v[0] = (v[0] + v[1]) & MASK; v[1] = rotl(v[1], 13); v[1] ^= v[0]; v[0] = rotl(v[0], 32)
        v[2] = (v[2] + v[3]) & MASK; v[3] = rotl(v[3], 16); v[3] ^= v[2]
        v[0] = (v[0] + v[3]) & MASK; v[3] = rotl(v[3], 21); v[3] ^= v[0]
        v[2] = (v[2] + v[1]) & MASK; v[1] = rotl(v[1], 17); v[1] ^= v[2]; v[2] = rotl(v[2], 32)

    tail_len = len(data) % 8
    blocks = [int.from_bytes(data[i:i + 8], "little") for i in range(0, len(data) - tail_len, 8)]
    last = int.from_bytes(data[len(data) - tail_len:], "little") | ((len(data) & 0xFF) << 56)
    for m in blocks + [last]:
        v[3] ^= m
        for _ in range(c_rounds):
            sipround()
        v[0] ^= m
    v[2] ^= 0xFF
    for _ in range(d_rounds):
        sipround()
    return v[0] ^ v[1] ^ v[2] ^ v[3]


def expected_hash(discriminant):
    h = siphash(0, 0, struct.pack("<Q", discriminant))
    h = h - (1 << 64) if h >= 1 << 63 else h
    return -2 if h == -1 else h


# (class, a member, its int, its repr, text accepted by the constructor, text refused)
ENUMS = [
    (Language, "ENGLISH", 17, "Language.ENGLISH", "english", "Deutsch"),
    (Language, "LATIN", 37, "Language.LATIN", "LATIN", "Latina"),
    (Language, "ZULU", 74, "Language.ZULU", "Zulu", "isiZulu"),
    (Language, "AFRIKAANS", 0, "Language.AFRIKAANS", "afrikaans", ""),
    (IsoCode639_1, "EN", 13, "IsoCode639_1.EN", "en", "eng"),
    (IsoCode639_1, "LA", 35, "IsoCode639_1.LA", "La", "xx"),
    (IsoCode639_1, "ZU", 74, "IsoCode639_1.ZU", "zU", "z"),
    (IsoCode639_3, "ENG", 13, "IsoCode639_3.ENG", "eng", "en"),
    (IsoCode639_3, "LAT", 34, "IsoCode639_3.LAT", "LAT", "latn"),
    (IsoCode639_3, "ZUL", 74, "IsoCode639_3.ZUL", "Zul", "zzz"),
]

CLASSES = [Language, IsoCode639_1, IsoCode639_3]


def members_of(cls):
    return [v for n, v in vars(cls).items() if n.isupper()]


class MembersTest(unittest.TestCase):
    def test_each_class_has_75_members_in_discriminant_order(self):
        for cls in CLASSES:
            with self.subTest(cls.__name__):
                members = members_of(cls)
                self.assertEqual(len(members), 75)
                self.assertEqual([int(m) for m in members], list(range(75)))
                names = [n for n in vars(cls) if n.isupper()]
                self.assertEqual(names, sorted(names))
                self.assertEqual([m.name for m in members], names)
                for m in members:
                    self.assertIs(type(m), cls)

    def test_class_attributes_are_shared_objects(self):
        self.assertIs(Language.GERMAN, Language.GERMAN)
        self.assertIs(IsoCode639_1.EN, IsoCode639_1.EN)

    def test_known_members(self):
        for cls, name, number, text, accepted, _ in ENUMS:
            with self.subTest(text):
                member = getattr(cls, name)
                self.assertEqual(int(member), number)
                self.assertEqual(repr(member), text)
                self.assertEqual(str(member), text)
                self.assertEqual(member.name, name)

    def test_objects_carry_no_dict_and_no_weakref(self):
        import weakref
        for cls in CLASSES:
            member = members_of(cls)[0]
            with self.subTest(cls.__name__):
                self.assertFalse(hasattr(member, "__dict__"))
                with self.assertRaises(TypeError):
                    weakref.ref(member)
                with self.assertRaises(AttributeError):
                    member.extra = 1
                with self.assertRaises(AttributeError):
                    member.name = "X"

    def test_every_object_is_true(self):
        self.assertTrue(Language.AFRIKAANS)
        self.assertTrue(IsoCode639_1.AF)


class ConstructionTest(unittest.TestCase):
    def test_construction_from_text_ignores_ascii_case(self):
        for cls, name, _, _, accepted, _ in ENUMS:
            with self.subTest(f"{cls.__name__}({accepted!r})"):
                made = cls(accepted)
                self.assertEqual(made, getattr(cls, name))
                self.assertIsNot(made, getattr(cls, name))
                self.assertIs(type(made), cls)
                from_str = cls.from_str(accepted)
                self.assertEqual(from_str, getattr(cls, name))
                self.assertIsNot(from_str, getattr(cls, name))

    def test_unknown_text(self):
        for cls, _, _, _, _, refused in ENUMS:
            with self.subTest(f"{cls.__name__}({refused!r})"):
                with self.assertRaises(ValueError) as caught:
                    cls(refused)
                self.assertEqual(str(caught.exception),
                                 f"cannot instantiate 'tavelo.{cls.__name__}' object from string "
                                 + refused)
                with self.assertRaises(ValueError) as caught:
                    cls.from_str(refused)
                self.assertEqual(str(caught.exception), "Matching enum member not found")

    def test_text_is_not_trimmed(self):
        with self.assertRaises(ValueError):
            Language(" English")
        with self.assertRaises(ValueError):
            IsoCode639_1("en ")


class LanguageConversionTest(unittest.TestCase):
    def test_iso_code_getters_and_class_methods_round_trip(self):
        for language in members_of(Language):
            with self.subTest(language.name):
                one = language.iso_code_639_1
                three = language.iso_code_639_3
                self.assertIs(type(one), IsoCode639_1)
                self.assertIs(type(three), IsoCode639_3)
                self.assertEqual(Language.from_iso_code_639_1(one), language)
                self.assertEqual(Language.from_iso_code_639_3(three), language)

    def test_known_codes(self):
        self.assertEqual(Language.ENGLISH.iso_code_639_1, IsoCode639_1.EN)
        self.assertEqual(Language.ENGLISH.iso_code_639_3, IsoCode639_3.ENG)
        self.assertEqual(Language.from_iso_code_639_3(IsoCode639_3.ENG), Language.ENGLISH)
        self.assertEqual(Language.ALBANIAN.iso_code_639_1.name, "SQ")
        self.assertEqual(int(Language.ALBANIAN.iso_code_639_1), 56)
        self.assertEqual(int(Language.ALBANIAN.iso_code_639_3), 57)

    def test_results_are_new_objects(self):
        self.assertIsNot(Language.ENGLISH.iso_code_639_1, Language.ENGLISH.iso_code_639_1)
        self.assertIsNot(Language.from_iso_code_639_1(IsoCode639_1.EN), Language.ENGLISH)


class SetQueryTest(unittest.TestCase):
    def test_all_and_spoken(self):
        everything = Language.all()
        self.assertIsInstance(everything, set)
        self.assertEqual(everything, set(members_of(Language)))
        self.assertEqual(Language.all_spoken_ones(), everything - {Language.LATIN})

    def test_script_sets(self):
        cases = [
            (Language.all_with_arabic_script, {Language.ARABIC, Language.PERSIAN, Language.URDU}),
            (Language.all_with_cyrillic_script,
             {Language.BELARUSIAN, Language.BULGARIAN, Language.KAZAKH, Language.MACEDONIAN,
              Language.MONGOLIAN, Language.RUSSIAN, Language.SERBIAN, Language.UKRAINIAN}),
            (Language.all_with_devanagari_script, {Language.HINDI, Language.MARATHI}),
        ]
        for query, expected in cases:
            with self.subTest(query.__name__):
                self.assertEqual(query(), expected)
        latin = Language.all_with_latin_script()
        self.assertIn(Language.ENGLISH, latin)
        self.assertIn(Language.LATIN, latin)
        self.assertNotIn(Language.RUSSIAN, latin)
        self.assertNotIn(Language.CHINESE, latin)

    def test_queries_are_class_methods(self):
        self.assertEqual(Language.ENGLISH.all(), Language.all())


class ComparisonTest(unittest.TestCase):
    def test_members_order_by_discriminant(self):
        for cls in CLASSES:
            members = members_of(cls)
            with self.subTest(cls.__name__):
                self.assertEqual(sorted(reversed(members)), members)
                a, b = members[3], members[40]
                self.assertTrue(a < b and a <= b and b > a and b >= a and a != b)
                self.assertTrue(a <= a and a >= a and a == a)
                self.assertFalse(a < a or a > a or a != a)

    def test_comparison_with_ints(self):
        self.assertTrue(Language.LATIN == 37)
        self.assertTrue(Language.ENGLISH < 18)
        self.assertTrue(Language.ENGLISH > -1)
        self.assertTrue(Language.ALBANIAN == True)  # noqa: E712
        self.assertTrue(IsoCode639_1.EN == 13)
        self.assertTrue(37 == Language.LATIN)
        self.assertFalse(Language.LATIN == 2 ** 64)
        self.assertTrue(Language.LATIN != 2 ** 64)

    def test_other_operands_fall_back_to_the_interpreter(self):
        self.assertTrue(Language.LATIN != 37.0)
        self.assertFalse(Language.LATIN == 37.0)
        self.assertFalse(Language.ENGLISH == IsoCode639_1.EN)
        self.assertFalse(IsoCode639_1.EN == IsoCode639_3.ENG)
        self.assertFalse(IsoCode639_1.EN == Language.ENGLISH)
        self.assertTrue(Language.ENGLISH != "ENGLISH")
        for left, right in [(Language.LATIN, "x"), (IsoCode639_1.AF, IsoCode639_3.ZUL),
                            (Language.LATIN, None), (Language.LATIN, 1.5)]:
            with self.subTest(f"{left!r} < {right!r}"):
                with self.assertRaises(TypeError):
                    left < right

    def test_sorting_a_mixed_list(self):
        self.assertEqual(sorted([Language.ZULU, Language.AFRIKAANS, Language.LATIN]),
                         [Language.AFRIKAANS, Language.LATIN, Language.ZULU])


class HashTest(unittest.TestCase):
    def test_reference_implementation_against_published_siphash_2_4_vectors(self):
        # The reference vectors of SipHash-2-4 (key 00..0f): the same
        # construction with two and four rounds.
        key = bytes(range(16))
        k0 = int.from_bytes(key[:8], "little")
        k1 = int.from_bytes(key[8:], "little")
        self.assertEqual(siphash(k0, k1, b"", 2, 4), 0x726FDB47DD0E0E31)
        self.assertEqual(siphash(k0, k1, bytes(range(15)), 2, 4), 0xA129CA6149BE45E5)

    def test_reference_implementation_against_the_interpreter(self):
        # With PYTHONHASHSEED=0 the interpreter hashes bytes with
        # SipHash-1-3 under two zero keys.
        import subprocess
        import sys
        script = ("import struct, sys\n"
                  "print(sys.hash_info.algorithm)\n"
                  "print([hash(struct.pack('<Q', d)) for d in range(75)])\n")
        out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                             check=True, env={"PYTHONHASHSEED": "0"}).stdout.split("\n")
        if out[0] != "siphash13":
            self.skipTest("the interpreter does not hash with SipHash-1-3")
        self.assertEqual(eval(out[1]), [expected_hash(d) for d in range(75)])

    def test_hash_is_siphash_1_3_of_the_discriminant(self):
        for cls in CLASSES:
            for member in members_of(cls):
                with self.subTest(repr(member)):
                    self.assertEqual(hash(member), expected_hash(int(member)))

    def test_hash_depends_only_on_the_discriminant(self):
        self.assertEqual(hash(IsoCode639_1.AF), hash(Language.AFRIKAANS))
        self.assertEqual(hash(IsoCode639_3.AFR), hash(Language.AFRIKAANS))
        self.assertNotEqual(hash(Language.ENGLISH), hash(17))
        self.assertEqual(hash(Language("English")), hash(Language.ENGLISH))
        for cls in CLASSES:
            self.assertEqual(len(set(members_of(cls))), 75)


if __name__ == "__main__":
    unittest.main()
