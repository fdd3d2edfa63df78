#!/usr/bin/env python3
"""Before/after comparison of two data_tree_bench binaries.

Runs the two binaries alternately (before, after, before, ...) for a number of
rounds with the same benchmark filter, and prints per benchmark the median and
range of texts per second of each, and the ratio after/before of the medians
with its range over the rounds. Then dumps both binaries' results
(TAVELO_BENCH_DUMP) and says whether the dumps are byte-identical.

    bench/detector/compare.py BEFORE AFTER [--rounds 3] [--filter REGEX]
        [--min-time SECONDS]

BEFORE and AFTER are data_tree_bench binaries, e.g. of a work tree of the
commit before a change and of this tree. Each reads the data tree of its own
source folder unless TAVELO_BENCH_DATA names one; give both the same tree.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile


def run(binary, bench_filter, min_time):
    out = subprocess.run(
        [binary, f"--benchmark_filter={bench_filter}", f"--benchmark_min_time={min_time}",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    rates = {}
    for bench in json.loads(out)["benchmarks"]:
        if "items_per_second" in bench:
            rates[bench["name"]] = bench["items_per_second"]
    return rates


def dump(binary, path):
    env = dict(os.environ, TAVELO_BENCH_DUMP=path)
    subprocess.run([binary], check=True, env=env)
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--filter", default="BM_(High|Low)Accuracy")
    # Long enough that every benchmark goes through its whole sample: a run
    # of fewer iterations measures only the first texts.
    parser.add_argument("--min-time", type=float, default=8.0)
    parser.add_argument("--no-dump", action="store_true")
    args = parser.parse_args()

    before, after = {}, {}
    for round_number in range(args.rounds):
        for binary, results in ((args.before, before), (args.after, after)):
            for name, rate in run(binary, args.filter, args.min_time).items():
                results.setdefault(name, []).append(rate)
        print(f"round {round_number + 1} of {args.rounds} done", file=sys.stderr)

    print(f"{'benchmark':34} {'before /s (range)':>26} {'after /s (range)':>26} "
          f"{'ratio (range)':>20}")
    for name in before:
        b, a = before[name], after.get(name, [])
        if not a:
            continue
        ratios = [x / y for x, y in zip(a, b)]
        print(f"{name:34} {statistics.median(b):9.0f} ({min(b):6.0f}-{max(b):6.0f}) "
              f"{statistics.median(a):9.0f} ({min(a):6.0f}-{max(a):6.0f}) "
              f"{statistics.median(a) / statistics.median(b):7.2f}x "
              f"({min(ratios):.2f}-{max(ratios):.2f})")

    if not args.no_dump:
        with tempfile.TemporaryDirectory() as folder:
            same = dump(args.before, os.path.join(folder, "before")) == dump(
                args.after, os.path.join(folder, "after"))
        print("dumps byte-identical" if same else "DUMPS DIFFER")
        return 0 if same else 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
