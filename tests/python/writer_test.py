"""The Python face of the four writers: argument conversion, path checks and
how the outcome of the work reaches the caller."""

import errno
import inspect
import os
import pathlib
import shutil
import tempfile
import unittest

import tavelo
from tavelo import (Language, LanguageModelFilesWriter, MostCommonNgramsWriter,
                    TestDataFilesWriter, UniqueNgramsWriter)


class TempDirTest(unittest.TestCase):
    def setUp(self):
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="tavelo-writer-"))
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        self.out = self.dir / "out"
        self.out.mkdir()
        self.corpus = self.dir / "corpus.txt"

    def write_corpus(self, data):
        mode = "wb" if isinstance(data, bytes) else "w"
        with open(self.corpus, mode) as f:
            f.write(data)

    def lines(self, name):
        return (self.out / name).read_text(encoding="utf-8").splitlines()

    def assert_raises_exactly(self, exception_type, message, call):
        with self.assertRaises(exception_type) as caught:
            call()
        self.assertIs(type(caught.exception), exception_type)
        self.assertEqual(str(caught.exception), message)


class TestDataFilesWriterTest(TempDirTest):
    write = staticmethod(TestDataFilesWriter.create_and_write_test_data_files)

    def test_signature_and_keywords(self):
        self.assertEqual(
            list(inspect.signature(self.write).parameters),
            ["input_file_path", "output_directory_path", "char_class", "maximum_lines"],
        )
        self.write_corpus("Hello there world\n")
        result = TestDataFilesWriter.create_and_write_test_data_files(
            maximum_lines=5, char_class="a-z", output_directory_path=str(self.out),
            input_file_path=str(self.corpus))
        self.assertIsNone(result)
        self.assertEqual(self.lines("single-words.txt"), ["hello", "there", "world"])
        self.assertEqual(self.lines("word-pairs.txt"), ["hello there"])

    def test_path_checks(self):
        self.write_corpus("text\n")
        good_in, good_out = str(self.corpus), str(self.out)
        cases = [
            # (input, output, message); the input is checked first
            ("data/in.txt", "rel", "Input file path 'data/in.txt' is not absolute"),
            ("", good_out, "Input file path '' is not absolute"),
            (str(self.dir / "missing"), good_out,
             f"Input file '{self.dir / 'missing'}' does not exist"),
            (good_out, good_out,
             f"Input file path '{good_out}' does not represent a regular file"),
            (good_in, "out", "Output directory path 'out' is not absolute"),
            (good_in, str(self.dir / "nope"),
             f"Output directory path '{self.dir / 'nope'}' does not exist"),
            (good_in, good_in,
             f"Output directory path '{good_in}' does not represent a directory"),
        ]
        for input_path, output_path, message in cases:
            with self.subTest(input=input_path, output=output_path):
                self.assert_raises_exactly(
                    Exception, message, lambda: self.write(input_path, output_path, "a-z", 1))

    # A corpus kept as sentences.txt in the output folder was deleted before
    # it was read, then FileNotFoundError was raised.
    def test_corpus_that_is_an_output_is_refused_untouched(self):
        corpus = self.out / "sentences.txt"
        corpus.write_text("alpha beta\n")
        self.assert_raises_exactly(
            Exception, f"Input file '{corpus}' is also the output file '{corpus}'",
            lambda: self.write(corpus, self.out, "a-z", 1))
        self.assertEqual(corpus.read_text(), "alpha beta\n")
        self.assertEqual([p.name for p in self.out.iterdir()], ["sentences.txt"])

    def test_path_arguments(self):
        self.write_corpus("alpha\n")
        self.assertIsNone(self.write(self.corpus, self.out, "a-z", 1))
        self.assertEqual(self.lines("sentences.txt"), ["alpha"])
        cases = [
            (bytes(self.corpus), str(self.out), "input_file_path"),
            (str(self.corpus), bytes(self.out), "output_directory_path"),
            (1, str(self.out), "input_file_path"),
        ]
        for input_path, output_path, name in cases:
            with self.subTest(name=name, value=input_path):
                with self.assertRaises(TypeError) as caught:
                    self.write(input_path, output_path, "a-z", 1)
                self.assertTrue(str(caught.exception).startswith(f"argument '{name}': "),
                                str(caught.exception))

    def test_other_arguments(self):
        self.write_corpus("alpha\n")
        i, o = str(self.corpus), str(self.out)
        with self.assertRaisesRegex(TypeError, "^argument 'char_class': "):
            self.write(i, o, b"a-z", 1)
        with self.assertRaisesRegex(TypeError, "^argument 'maximum_lines': "):
            self.write(i, o, "a-z", "1")
        # Within 64 bits the field's own range message, beyond it the
        # interpreter's.
        out_of_range = "out of range integral type conversion attempted"
        too_large = "Python int too large to convert to C long"
        for value, message in ((-1, out_of_range), (2**32, out_of_range),
                               (2**63, too_large), (-2**63 - 1, too_large)):
            with self.subTest(maximum_lines=value):
                with self.assertRaises(OverflowError) as caught:
                    self.write(i, o, "a-z", value)
                self.assertEqual(str(caught.exception), message)
        self.assertIsNone(self.write(i, o, "a-z", 2**32 - 1))
        with self.assertRaisesRegex(TypeError, "missing 1 required positional argument"):
            self.write(i, o, "a-z")

    # Zero lines used to sample forever; it is refused before the paths.
    def test_zero_maximum_lines_is_a_value_error(self):
        self.assert_raises_exactly(
            ValueError, "Maximum lines must be greater than zero",
            lambda: self.write("relative", "relative", "a-z", 0))

    # A corpus shorter than the sample, or empty, used to hang too.
    def test_more_lines_than_the_corpus_has(self):
        for corpus, lines in [("one\ntwo\n", ["one", "two"]), ("", [])]:
            with self.subTest(corpus=corpus):
                self.write_corpus(corpus)
                self.assertIsNone(self.write(str(self.corpus), str(self.out), "a-z", 10))
                self.assertEqual(self.lines("sentences.txt"), lines)

    # Failing to write an output used to return None as if all was written.
    def test_io_failure_raises_oserror_like_open(self):
        self.write_corpus("alpha beta\n")
        blocked = self.out / "single-words.txt"
        blocked.mkdir()
        with self.assertRaises(OSError) as caught:
            self.write(str(self.corpus), str(self.out), "a-z", 3)
        with self.assertRaises(OSError) as expected:
            open(blocked, "w")
        error = caught.exception
        self.assertIs(type(error), type(expected.exception))
        self.assertIs(type(error), IsADirectoryError)
        self.assertEqual(error.errno, errno.EISDIR)
        self.assertEqual(error.strerror, expected.exception.strerror)
        self.assertEqual(error.filename, str(blocked))
        self.assertEqual(self.lines("sentences.txt"), ["alpha beta"])

    def test_stops_become_exception(self):
        self.write_corpus(b"fine\n\xff\xfe\n")
        self.assert_raises_exactly(
            Exception,
            "called `Result::unwrap()` on an `Err` value: Error { kind: InvalidData, "
            'message: "stream did not contain valid UTF-8" }',
            lambda: self.write(str(self.corpus), str(self.out), "a-z", 5))
        self.write_corpus("alpha\n")
        with self.assertRaises(Exception) as caught:
            self.write(str(self.corpus), str(self.out), "\\p{Nope}", 5)
        self.assertIs(type(caught.exception), Exception)
        self.assertTrue(str(caught.exception).startswith(
            "called `Result::unwrap()` on an `Err` value: "))
        self.assertEqual(self.lines("sentences.txt"), ["alpha"])

    def test_non_utf8_file_names_round_trip_into_oserror(self):
        name = os.fsdecode(b"caf\xe9")  # a surrogate-escaped str
        odd = self.out / name
        odd.mkdir()
        (odd / "sentences.txt").mkdir()
        self.write_corpus("alpha\n")
        with self.assertRaises(IsADirectoryError) as caught:
            self.write(str(self.corpus), str(odd), "a-z", 1)
        self.assertEqual(caught.exception.filename, str(odd / "sentences.txt"))


class LanguageModelFilesWriterTest(TempDirTest):
    write = staticmethod(LanguageModelFilesWriter.create_and_write_language_model_files)

    def test_writes_ngrams_fst_whatever_the_language(self):
        self.assertEqual(
            list(inspect.signature(self.write).parameters),
            ["input_file_path", "output_directory_path", "language", "char_class"])
        self.write_corpus("abcde\n")
        self.assertIsNone(self.write(self.corpus, self.out, Language.ENGLISH, "a-z"))
        first = (self.out / "ngrams.fst").read_bytes()
        self.assertGreater(len(first), 0)
        self.assertIsNone(self.write(
            char_class="a-z", language=Language.GERMAN, output_directory_path=str(self.out),
            input_file_path=str(self.corpus)))
        self.assertEqual((self.out / "ngrams.fst").read_bytes(), first)
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), ["ngrams.fst"])

    def test_argument_and_path_errors(self):
        self.write_corpus("abcde\n")
        i, o = str(self.corpus), str(self.out)
        with self.assertRaisesRegex(
                TypeError, "^argument 'language': 'str' object cannot be cast as 'Language'$"):
            self.write(i, o, "ENGLISH", "a-z")
        with self.assertRaisesRegex(TypeError, "^argument 'char_class': "):
            self.write(i, o, Language.ENGLISH, None)
        self.assert_raises_exactly(
            Exception, "Input file path 'in.txt' is not absolute",
            lambda: self.write("in.txt", "out", Language.ENGLISH, "a-z"))
        self.assert_raises_exactly(
            Exception,
            "The character class '\\p{Nope}' cannot be compiled to a valid regular expression",
            lambda: self.write(i, o, Language.ENGLISH, "\\p{Nope}"))
        self.assertFalse((self.out / "ngrams.fst").exists())

    # Failing to write the model used to return None.
    def test_output_failure_raises_oserror(self):
        self.write_corpus("abcde\n")
        (self.out / "ngrams.fst").mkdir()
        with self.assertRaises(IsADirectoryError) as caught:
            self.write(self.corpus, self.out, Language.ENGLISH, "a-z")
        self.assertEqual(caught.exception.errno, errno.EISDIR)
        self.assertEqual(caught.exception.filename, str(self.out / "ngrams.fst"))


class UniqueNgramsWriterTest(TempDirTest):
    write = staticmethod(UniqueNgramsWriter.create_and_write_unique_ngram_files)

    def test_path_checks_and_success(self):
        self.write_corpus("x\n")
        cases = [
            ("", "Output directory path '' is not absolute"),
            ("out", "Output directory path 'out' is not absolute"),
            (str(self.dir / "nope"), f"Output directory path '{self.dir / 'nope'}' does not exist"),
            (str(self.corpus),
             f"Output directory path '{self.corpus}' does not represent a directory"),
            # Only the part before a NUL byte would reach the system.
            (f"{self.out}\0", f"Output directory path '{self.out}\0' does not exist"),
        ]
        for path, message in cases:
            with self.subTest(path=path):
                self.assert_raises_exactly(Exception, message, lambda: self.write(path))
        with self.assertRaisesRegex(TypeError, "^argument 'output_directory_path': "):
            self.write(bytes(self.out))
        self.assertIsNone(self.write(self.out))
        self.assertIsNone(self.write(output_directory_path=str(self.out)))
        # Every written file sits in a folder named by a language's code.
        codes = {lang.iso_code_639_1.name.lower() for lang in Language.all()}
        for entry in self.out.iterdir():
            self.assertIn(entry.name, codes)
            self.assertEqual([p.name for p in entry.iterdir()], ["unique-ngrams.fst"])


class MostCommonNgramsWriterTest(TempDirTest):
    write = staticmethod(MostCommonNgramsWriter.create_and_write_most_common_ngram_files)

    def test_value_errors_come_before_the_path(self):
        cases = [
            (set(), 0, "Set of languages must not be empty"),
            (frozenset(), 5, "Set of languages must not be empty"),
            ({Language.ENGLISH}, 0, "Amount of most common ngrams must be greater than zero"),
            ({Language.ENGLISH}, -5, "Amount of most common ngrams must be greater than zero"),
        ]
        for languages, most_common, message in cases:
            with self.subTest(languages=languages, most_common=most_common):
                self.assert_raises_exactly(
                    ValueError, message, lambda: self.write("relative", languages, most_common))
        self.assert_raises_exactly(
            Exception, "Output directory path 'relative' is not absolute",
            lambda: self.write("relative", {Language.ENGLISH}, 1))

    def test_argument_conversions(self):
        out = str(self.out)
        cases = [
            ([Language.ENGLISH], 1, TypeError,
             "argument 'languages': 'list' object cannot be cast as 'set'"),
            ({Language.ENGLISH, 3}, 1, TypeError, "argument 'languages': "),
            ({Language.ENGLISH}, "1", TypeError, "argument 'most_common': "),
            ({Language.ENGLISH}, 2**31, OverflowError,
             "out of range integral type conversion attempted"),
            ({Language.ENGLISH}, -2**31 - 1, OverflowError,
             "out of range integral type conversion attempted"),
            ({Language.ENGLISH}, 2**63, OverflowError,
             "Python int too large to convert to C long"),
        ]
        for languages, most_common, error, prefix in cases:
            with self.subTest(languages=languages, most_common=most_common):
                with self.assertRaises(error) as caught:
                    self.write(out, languages, most_common)
                self.assertTrue(str(caught.exception).startswith(prefix), str(caught.exception))

    def test_writes_one_file_per_language(self):
        try:
            result = self.write(self.out, frozenset({Language.ENGLISH, Language.GERMAN}), 25)
        except Exception as error:  # a build without built-in sentences
            if "Kind(NotFound)" not in str(error):
                raise
            self.skipTest("the built-in data holds no test sentences")
        self.assertIsNone(result)
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), ["de", "en"])
        for code in ("de", "en"):
            self.assertGreater((self.out / code / "mostcommon-ngrams.fst").stat().st_size, 0)


class WriterClassTest(unittest.TestCase):
    def test_each_writer_class_holds_one_class_method(self):
        expected = {
            tavelo.LanguageModelFilesWriter: "create_and_write_language_model_files",
            tavelo.TestDataFilesWriter: "create_and_write_test_data_files",
            tavelo.UniqueNgramsWriter: "create_and_write_unique_ngram_files",
            tavelo.MostCommonNgramsWriter: "create_and_write_most_common_ngram_files",
        }
        for cls, method in expected.items():
            with self.subTest(cls=cls.__name__):
                own = [n for n, v in vars(cls).items() if not n.startswith("__")]
                self.assertEqual(own, [method])
                self.assertIs(getattr(cls, method).__self__, cls)

    def test_docstrings_name_the_class_as_written(self):
        # The character class example holds two backslash characters.
        for method in (LanguageModelFilesWriter.create_and_write_language_model_files,
                       TestDataFilesWriter.create_and_write_test_data_files):
            with self.subTest(method=method.__name__):
                self.assertIn("such as \\\\p{L} to restrict", method.__doc__)
                self.assertTrue(method.__doc__.endswith(
                    "be compiled to a valid regular expression"))
        self.assertTrue(MostCommonNgramsWriter.create_and_write_most_common_ngram_files.__doc__
                        .endswith("most_common is less than or equal to zero"))


if __name__ == "__main__":
    unittest.main()
