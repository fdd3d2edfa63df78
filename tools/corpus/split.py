"""Per-language assembly: de-duplication, the held-out split by whole
documents, and the removal of lines that more than one language shares."""

import hashlib
import re

HELDOUT_SHARE = 0.10      # target share of lines in held-out documents
HELDOUT_SINGLE_MAX = 0.30  # a single document may be held out up to this share
# Names rather than text: the names of countries, languages, scripts and
# currencies, whole sources of them and the catalogs of them that
# applications carry. Test text should be text of the language, and a name
# such as "Tristan da Cunha" is no more Irish than English, so these train
# only, unless a language has nothing else to hold out.
NAME_SOURCES = frozenset({"iso-codes", "cldr-localenames-full"})
_NAME_DOCUMENT = re.compile(r"iso_?639|iso_?3166|iso_?15924|iso_?4217|languagenames|regionnames",
                            re.IGNORECASE)


def is_names_document(source, doc):
    """True for a document that lists names (see NAME_SOURCES)."""
    return source in NAME_SOURCES or bool(_NAME_DOCUMENT.search(doc.rsplit("/", 1)[-1]))


def line_key(line):
    """A stable 64-bit key of a line, equal for lines that differ only in case."""
    return int.from_bytes(hashlib.blake2b(line.casefold().encode("utf-8"), digest_size=8).digest(), "big")


def doc_order(doc):
    """A deterministic, well-mixed order of documents."""
    return hashlib.blake2b(doc.encode("utf-8"), digest_size=8).digest(), doc


def choose_heldout(docs):
    """Picks the held-out documents of a language: [(source, doc, line_count)]
    -> set of doc names. Only a document holding at most half of its source's
    lines may be held out, so no source (a package's only catalog of the
    language, say) leaves training whole; documents of names
    (is_names_document) only when no other document may. Such documents are taken in a fixed
    pseudo-random order while they fit in 10 % of the lines; when none fits,
    the smallest of them is held out if it holds at most 30 % of the lines."""
    total = sum(n for _, _, n in docs)
    if total == 0:
        return set()
    per_source = {}
    for source, _, n in docs:
        per_source[source] = per_source.get(source, 0) + n
    eligible = [(doc, n, is_names_document(source, doc)) for source, doc, n in docs
                if n and 2 * n <= per_source[source]]
    if any(not names for _, _, names in eligible):
        eligible = [(doc, n, names) for doc, n, names in eligible if not names]
    eligible = [(doc, n) for doc, n, _ in eligible]
    chosen, held = set(), 0
    for doc, n in sorted(eligible, key=lambda d: doc_order(d[0])):
        if held + n <= HELDOUT_SHARE * total:
            chosen.add(doc)
            held += n
    if not chosen and eligible:
        doc, n = min(eligible, key=lambda d: (d[1], d[0]))
        if n <= HELDOUT_SINGLE_MAX * total:
            chosen.add(doc)
    return chosen


def assemble(docs):
    """docs: [(source, doc, [lines])] of one language, in any order.
    Returns (train, heldout): lists of (source, line) without duplicate lines
    (compared case-insensitively); a line of a held-out document that also
    occurs in a training document is dropped from the held-out side, so the
    held-out text is unseen."""
    docs = sorted(docs, key=lambda d: (d[0], d[1]))
    heldout_docs = choose_heldout([(d[0], d[1], len(d[2])) for d in docs])
    seen = set()

    def unseen_lines(held):
        """The new lines of the training (held False) or held-out documents."""
        out = []
        for source, doc, lines in docs:
            if (doc in heldout_docs) != held:
                continue
            for line in lines:
                key = line_key(line)
                if key not in seen:
                    seen.add(key)
                    out.append((source, line))
        return out

    train = unseen_lines(False)  # first, so held-out lines seen in training go
    return train, unseen_lines(True)


def shared_keys(key_sets):
    """Keys that occur in two or more of the given sets (one set per language)."""
    once, twice = set(), set()
    for keys in key_sets:
        twice |= once & keys
        once |= keys
    return twice
