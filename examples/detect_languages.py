"""A short tour of tavelo on its built-in models.

Builds one detector over all 75 languages, detects the language of a handful
of texts in different languages and scripts, prints the top confidence values
of each, and splits a mixed-language text into its sections.
"""

import pathlib
import sys

from tavelo import Language, LanguageDetectorBuilder

TEXTS = [
    "languages are awesome and detection should be fast",
    "Das Wetter ist heute wirklich schön, wir gehen spazieren.",
    "La vie est belle quand on prend le temps de la regarder.",
    "Сегодня хорошая погода, и мы идём гулять в парк.",
    "Η γλώσσα είναι ένα εργαλείο επικοινωνίας.",
    "日本語の文章を自動的に判定します。",
    "我们今天去公园散步吧。",
    "오늘은 날씨가 정말 좋네요.",
    "आज मौसम बहुत अच्छा है।",
    "اللغة العربية جميلة جدا",
]

MIXED = (
    "Das Wetter ist heute wirklich schön, wir gehen im Park spazieren. "
    "The weather is really nice today, so we are going for a walk in the park."
)


def describe(language):
    return language.name.title() if language is not None else "(none)"


def main():
    data = pathlib.Path(__file__).resolve().parent.parent / "data"
    with_models = sorted(p.parent.parent.name for p in data.glob("*/models/ngrams.fst"))
    print(f"built-in models compiled from data/: {len(with_models)} of 75 languages")
    if not with_models:
        print("(without models only the script and letter rules can decide)")

    detector = LanguageDetectorBuilder.from_all_languages().build()
    print(f"detector over {len(Language.all())} languages")

    for text in TEXTS:
        language = detector.detect_language_of(text)
        values = detector.compute_language_confidence_values(text)[:3]
        top = ", ".join(
            f"{describe(v.language)} {v.value:.2f}" for v in values if v.value > 0
        )
        print(f"{describe(language):<12} {text}")
        print(f"{'':<12} top: {top or 'no confidence above zero'}")

    print()
    print(f"sections of: {MIXED}")
    for section in detector.detect_multiple_languages_of(MIXED):
        part = MIXED[section.start_index:section.end_index]
        print(f"  {describe(section.language):<12} {section.word_count} words: {part!r}")

    found = sum(1 for text in TEXTS if detector.detect_language_of(text) is not None)
    print()
    print(f"{found} of {len(TEXTS)} texts got a language")
    return 0


if __name__ == "__main__":
    sys.exit(main())
