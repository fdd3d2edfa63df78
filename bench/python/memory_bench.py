"""Resident memory and import time of the module with its built-in models.

Run with the build's interpreter wrapper, on a module built over a data tree
(the module embeds data/ of the source tree when it is configured):

    build/tavelo-python bench/python/memory_bench.py [DATA_DIR]

Prints the resident set size after each step: before the import, after
`import tavelo`, after building a detector over all languages with preloaded
models, after reading the test texts, after detecting every one of them on
this thread, and after detecting them again on the worker pool. The models
are read in place from the module's read-only data, so the growth should stay
near the model bytes that detection touches plus the caches' own tables; the
sum of the probability-model sizes (ngrams.fst) is printed beside it. The test
texts and the model sizes are read from DATA_DIR (default: data/ of the
source tree), which should be the tree the module was built from.

Where /proc/self/status tells, the anonymous (private) and file-backed parts
are printed too: model bytes are file-backed pages of the module's image.
"""

import os
import pathlib
import resource
import sys
import time

KINDS = ("sentences.txt", "single-words.txt", "word-pairs.txt")
MIB = 1024 * 1024


def resident_bytes():
    """The resident set size now; the peak where the current one is unknown."""
    try:
        with open("/proc/self/statm") as statm:
            return int(statm.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
    except (OSError, ValueError):
        peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        # Kilobytes on Linux and the BSDs, bytes on macOS.
        return peak if sys.platform == "darwin" else peak * 1024


def resident_split():
    """(anonymous, file-backed) resident bytes, or None where the system does
    not tell. File-backed pages of the module's image are shared with the page
    cache; the kernel may map a whole large folio of it on one access, so that
    part can exceed the bytes actually read."""
    try:
        fields = {}
        with open("/proc/self/status") as status:
            for line in status:
                key, _, value = line.partition(":")
                if key in ("RssAnon", "RssFile"):
                    fields[key] = int(value.split()[0]) * 1024
        return fields["RssAnon"], fields["RssFile"]
    except (OSError, ValueError, KeyError):
        return None


def mapped_resident_bytes(name):
    """Resident bytes of the mappings of files whose path ends in `name`
    (the module's own image), or None where /proc/self/smaps is missing."""
    try:
        total = 0
        current = False
        with open("/proc/self/smaps") as smaps:
            for line in smaps:
                fields = line.split()
                if not fields:
                    continue
                if not fields[0].endswith(":"):
                    # A mapping header: address perms offset dev inode [path].
                    current = len(fields) >= 6 and fields[5].endswith(name)
                elif current and fields[0] == "Rss:":
                    total += int(fields[1]) * 1024
        return total
    except OSError:
        return None


def mib(n):
    return f"{n / MIB:8.1f} MiB"


def main():
    root = pathlib.Path(__file__).resolve().parent.parent.parent
    data = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "data"

    rows = []

    def note(label):
        rows.append((label, resident_bytes(), resident_split()))

    note("before import")
    start = time.perf_counter()
    import tavelo  # noqa: E402  (timed on purpose)
    import_seconds = time.perf_counter() - start
    note("after import tavelo")

    start = time.perf_counter()
    detector = (tavelo.LanguageDetectorBuilder.from_all_languages()
                .with_preloaded_language_models().build())
    build_seconds = time.perf_counter() - start
    note("after building (all languages, preloaded)")

    texts = []
    for folder in sorted(data.glob("*/testdata")):
        for kind in KINDS:
            path = folder / kind
            if path.is_file():
                texts.extend(line for line in path.read_text(encoding="utf-8").splitlines()
                             if line)
    text_bytes = sum(len(t.encode("utf-8")) for t in texts)
    note("after reading the test texts")

    start = time.perf_counter()
    for text in texts:
        detector.detect_language_of(text)
    single_seconds = time.perf_counter() - start
    note("after detecting all texts one by one")

    start = time.perf_counter()
    detector.detect_languages_in_parallel_of(texts)
    parallel_seconds = time.perf_counter() - start
    note("after detecting all texts in parallel")

    model_bytes = sum(p.stat().st_size for p in data.glob("*/models/ngrams.fst"))
    set_bytes = sum(p.stat().st_size for p in data.glob("*/models/*.fst")) - model_bytes

    print(f"import tavelo: {import_seconds * 1000:.1f} ms; "
          f"building the detector: {build_seconds * 1000:.1f} ms")
    print(f"texts: {len(texts)} ({mib(text_bytes).strip()}); "
          f"one by one {len(texts) / single_seconds:,.0f}/s, "
          f"in parallel {len(texts) / parallel_seconds:,.0f}/s")
    print(f"probability models (ngrams.fst): {mib(model_bytes).strip()}; "
          f"n-gram set models: {mib(set_bytes).strip()}")
    previous = rows[0]
    for label, rss, split in rows:
        line = f"  {label:<42} {mib(rss)}  ({(rss - previous[1]) / MIB:+.1f} MiB)"
        if split is not None and previous[2] is not None:
            line += (f"  anonymous {mib(split[0])} ({(split[0] - previous[2][0]) / MIB:+.1f})"
                     f"  file {mib(split[1])} ({(split[1] - previous[2][1]) / MIB:+.1f})")
        print(line)
        previous = (label, rss, split)
    grown = rows[-1][1] - rows[1][1] - text_bytes
    print(f"growth after import, less the text bytes: {mib(grown).strip()} "
          f"= {grown / model_bytes:.2f} x the probability-model bytes")
    if rows[-1][2] is not None:
        anonymous = rows[-1][2][0] - rows[1][2][0]
        print(f"anonymous growth after import (texts included): {mib(anonymous).strip()}")
    image = mapped_resident_bytes(pathlib.Path(tavelo.__file__).name)
    if image is not None:
        print(f"resident part of the module's image: {mib(image).strip()}")


if __name__ == "__main__":
    main()
