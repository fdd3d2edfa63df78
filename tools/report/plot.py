"""Draws the accuracy per language from the JSON that accuracy.py writes:
one row per language, the three kinds of test data as bars, high accuracy
mode. Runs under the system python3 with python3-matplotlib.

Usage: plot.py FILE.json FILE.png
"""

import json
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

KINDS = [("sentences", "#1f77b4"), ("word pairs", "#ff7f0e"), ("single words", "#2ca02c")]


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as file:
        report = json.load(file)
    names, results = report["names"], report["results"]
    codes = sorted(results, key=lambda c: names[c], reverse=True)
    figure, axes = plt.subplots(figsize=(9, 22))
    height = 0.27
    for k, (kind, colour) in enumerate(KINDS):
        values = []
        for code in codes:
            entry = results[code][kind]["high"]
            values.append(100.0 * entry["right"] / entry["total"] if entry["total"] else 0.0)
        positions = [i + (1 - k) * height for i in range(len(codes))]
        axes.barh(positions, values, height=height, color=colour, label=kind)
    axes.set_yticks(range(len(codes)))
    axes.set_yticklabels([f"{names[c]} ({c})" for c in codes], fontsize=8)
    axes.set_xlim(0, 100)
    axes.set_xlabel("accuracy in % (high accuracy mode)")
    axes.axvline(80, color="grey", linewidth=0.8, linestyle="--")
    axes.set_ylim(-0.6, len(codes) - 0.4)
    axes.legend(loc="lower left", bbox_to_anchor=(0, 1.0), ncol=3, frameon=False)
    axes.set_title("Accuracy per language on the built-in test data", pad=24)
    figure.tight_layout()
    # No timestamp in the file, so an unchanged report gives the same bytes.
    figure.savefig(target, dpi=80, metadata={"Software": None})


if __name__ == "__main__":
    main()
