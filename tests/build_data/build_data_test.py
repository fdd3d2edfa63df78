"""The data builder over a small corpus of two languages: the layout of the
tree it makes, byte-identical output from identical input, and retraining
of only the language whose text changed."""

import filecmp
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

TOOL = os.environ.get("TAVELO_BUILD_DATA", "")
EVALUATE = os.environ.get("TAVELO_EVALUATE", "")

ENGLISH = [
    "The quick brown fox jumps over the lazy dog.",
    "Where there is smoke there is fire.",
    "Every morning the children walk to school together.",
    "She reads a newspaper while the coffee is brewing.",
    "Heavy rain is expected throughout the weekend.",
    "The museum opens its new exhibition tomorrow.",
]
GERMAN = [
    "Der schnelle braune Fuchs springt über den faulen Hund.",
    "Wo Rauch ist, da ist auch Feuer.",
    "Jeden Morgen gehen die Kinder gemeinsam zur Schule.",
    "Sie liest die Zeitung, während der Kaffee durchläuft.",
    "Am Wochenende wird starker Regen erwartet.",
    "Das Museum eröffnet morgen seine neue Ausstellung.",
]
MODEL_FILES = ["ngrams.fst", "unique-ngrams.fst", "mostcommon-ngrams.fst"]
TEST_FILES = ["sentences.txt", "single-words.txt", "word-pairs.txt"]


def write_corpus(root, texts):
    for code, lines in texts.items():
        folder = root / code
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "train.txt").write_text("\n".join(lines * 3) + "\n", encoding="utf-8")
        (folder / "heldout.txt").write_text("\n".join(reversed(lines)) + "\n", encoding="utf-8")


@unittest.skipUnless(TOOL and os.path.exists(TOOL), "TAVELO_BUILD_DATA names no build_data binary")
class BuildDataTest(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.root = Path(self.temp.name)
        self.corpus = self.root / "corpus"
        write_corpus(self.corpus, {"en": ENGLISH, "de": GERMAN})

    def tearDown(self):
        self.temp.cleanup()

    def build(self, out, *extra):
        result = subprocess.run(
            [TOOL, "--corpus", str(self.corpus), "--out", str(out), "--languages", "en,de",
             "--jobs", "2", "--test-lines", "4", *extra],
            capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout

    def test_lays_out_models_and_test_data_per_language(self):
        out = self.root / "data"
        self.build(out)
        for code in ["en", "de"]:
            for name in MODEL_FILES:
                self.assertGreater((out / code / "models" / name).stat().st_size, 36, name)
            for name in TEST_FILES:
                self.assertTrue((out / code / "testdata" / name).is_file(), name)
            sentences = (out / code / "testdata" / "sentences.txt").read_text(encoding="utf-8")
            self.assertEqual(len(sentences.splitlines()), 4)
        words = (out / "de" / "testdata" / "single-words.txt").read_text(encoding="utf-8").split()
        self.assertEqual(words[:3], ["museum", "eröffnet", "morgen"])
        self.assertEqual(sorted(p.name for p in out.iterdir()), [".build", "de", "en"])

    def test_identical_input_gives_identical_files(self):
        first, second = self.root / "first", self.root / "second"
        self.build(first)
        self.build(second)
        for code in ["en", "de"]:
            for folder, names in [("models", MODEL_FILES), ("testdata", TEST_FILES)]:
                match, mismatch, errors = filecmp.cmpfiles(
                    first / code / folder, second / code / folder, names, shallow=False)
                self.assertEqual((mismatch, errors), ([], []), f"{code}/{folder}")

    def test_retrains_only_the_language_whose_text_changed(self):
        out = self.root / "data"
        self.build(out)
        english_model = (out / "en" / "models" / "ngrams.fst").read_bytes()
        german_model = (out / "de" / "models" / "ngrams.fst").read_bytes()

        again = self.build(out)
        self.assertIn("keep   1/2", again)
        self.assertIn("keep   2/2", again)
        self.assertNotIn("train", again)

        write_corpus(self.corpus, {"de": GERMAN + ["Die Katze schläft auf dem warmen Ofen."]})
        changed = self.build(out)
        self.assertRegex(changed, r"train  \d/2 de")
        self.assertRegex(changed, r"keep   \d/2 en")
        self.assertEqual((out / "en" / "models" / "ngrams.fst").read_bytes(), english_model)
        self.assertNotEqual((out / "de" / "models" / "ngrams.fst").read_bytes(), german_model)

        # Another tool or setting retrains everything.
        self.assertNotIn("keep", self.build(out, "--tool-id", "other"))

    def scores(self, out, text, n=1):
        """evaluate --explain: per language, the sum of ln p over the n-grams of
        length n of `text` and how many were found at each back-off step."""
        result = subprocess.run([EVALUATE, "--data", str(out), "--explain", text,
                                 "--languages", "en,de"], capture_output=True, text=True, check=True)
        scores = {}
        for line in result.stdout.splitlines():
            parts = dict((int(k), (v, steps)) for k, v, steps in
                         re.findall(r"n(\d)\s+(\S+) \[([^\]]*)\]", line))
            scores[line.split()[0]] = parts[n] if n in parts else None
        return scores

    @unittest.skipUnless(EVALUATE and os.path.exists(EVALUATE), "TAVELO_EVALUATE names no evaluate binary")
    def test_unseen_ngrams_cost_the_floor(self):
        plain, floored = self.root / "plain", self.root / "floored"
        self.build(plain)
        self.build(floored, "--unseen-floor", "-10", "--unseen-max-length", "2")
        # English never saw "ü"; with the floor it pays ln p = -10 for it, not nothing.
        self.assertEqual(self.scores(plain, "ü")["en"], ("0.00", "0 1"))
        self.assertEqual(self.scores(floored, "ü")["en"], ("-10.00", "1 0"))
        self.assertEqual(self.scores(plain, "ü")["de"], self.scores(floored, "ü")["de"])
        # Unique n-grams come from the trained models alone, and models without
        # the floor are the writer's own.
        for code in ["en", "de"]:
            self.assertEqual((plain / code / "models" / "unique-ngrams.fst").read_bytes(),
                             (floored / code / "models" / "unique-ngrams.fst").read_bytes())
            self.assertEqual((plain / code / "models" / "ngrams.fst").read_bytes(),
                             (plain / ".build" / "plain" / code / "models" / "ngrams.fst").read_bytes())
        # Only lengths up to the maximum are added: "üb" (2) is, "übe" (3) is not
        # and backs off to "üb".
        self.assertEqual(self.scores(floored, "üb", 2)["en"], ("-10.00", "1 0 0"))
        self.assertEqual(self.scores(floored, "übe", 3)["en"], ("-10.00", "0 1 0 0"))
        # Changing the setting alone redoes the final models.
        self.build(plain, "--unseen-floor", "-10", "--unseen-max-length", "2")
        self.assertEqual((plain / "en" / "models" / "ngrams.fst").read_bytes(),
                         (floored / "en" / "models" / "ngrams.fst").read_bytes())

    def test_missing_corpus_fails_naming_the_language(self):
        (self.corpus / "de" / "heldout.txt").unlink()
        result = subprocess.run(
            [TOOL, "--corpus", str(self.corpus), "--out", str(self.root / "data"),
             "--languages", "de"], capture_output=True, text=True, check=False)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("de", result.stderr)


if __name__ == "__main__":
    unittest.main()
