#!/usr/bin/env bash
# Makes data/, the built-in data tree that the module compiles in: the corpus
# (tools/corpus, in $TAVELO_CORPUS_CACHE), then the models and test data of
# all 75 languages (tools/build_data, built in build-data/ without any
# built-in data of its own).
#
# Nothing is redone that is up to date:
# - the corpus runs only when its tools or package lock changed since its last
#   run here, or its output is incomplete; it runs offline when the cache holds
#   every package;
# - the training runs only when the hash of its inputs (the corpus texts and
#   manifests, the training tool and its settings) differs from the stamp in
#   data/.build/stamp, and then retrains only the languages whose inputs
#   changed.
# Identical inputs give byte-identical files.
#
# Environment: TAVELO_CORPUS_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/tavelo-corpus),
# TAVELO_DATA_JOBS (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

export TAVELO_CORPUS_CACHE="${TAVELO_CORPUS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavelo-corpus}"
jobs="${TAVELO_DATA_JOBS:-$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 4)}"
corpus="$TAVELO_CORPUS_CACHE/corpus"
# The training settings; changing one retrains every language.
settings="--test-lines 1000 --most-common 25 --unseen-floor -10 --unseen-max-length 4"
started=$(date +%s)

hash_files() { cat "$@" | sha256sum | cut -c1-64; }

# 1. The corpus.
corpus_key=$(hash_files tools/corpus/*.py tools/corpus/packages.json tools/corpus/packages.lock)
codes=$(cd tools/corpus && python3 -c 'import languages; print(" ".join(languages.CODES))')
corpus_complete() {
  local code
  for code in $codes; do
    [[ -f "$corpus/$code/manifest.json" && -f "$corpus/$code/train.txt" && -f "$corpus/$code/heldout.txt" ]] || return 1
  done
}
if [[ "$(cat "$corpus/.built-by" 2>/dev/null)" == "$corpus_key" ]] && corpus_complete; then
  echo "[data] corpus is up to date ($corpus)"
else
  echo "[data] corpus: building in $TAVELO_CORPUS_CACHE"
  if ! python3 tools/corpus/build_corpus.py --offline --jobs "$jobs"; then
    echo "[data] corpus: the cache lacks packages, downloading them"
    python3 tools/corpus/build_corpus.py --jobs "$jobs"
  fi
  corpus_complete || { echo "[data] corpus output is incomplete in $corpus" >&2; exit 1; }
  echo "$corpus_key" > "$corpus/.built-by"
fi

# 2. The training tool.
cmake -S . -B build-data -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVELO_BUILD_MODULE=OFF -DTAVELO_BUILD_BENCH=OFF >/dev/null
cmake --build build-data --target build_data >/dev/null
tool=build-data/tools/build_data/build_data
tool_id=$(echo "$settings $(hash_files "$tool")" | sha256sum | cut -c1-64)

# 3. The data tree.
data_key=$(echo "$tool_id $(hash_files "$corpus"/*/manifest.json "$corpus"/*/train.txt \
  "$corpus"/*/heldout.txt)" | sha256sum | cut -c1-64)
data_complete() {
  local code
  for code in $codes; do
    [[ -f "data/$code/models/ngrams.fst" && -f "data/$code/models/mostcommon-ngrams.fst" \
      && -f "data/$code/testdata/sentences.txt" ]] || return 1
  done
}
if [[ "$(cat data/.build/stamp 2>/dev/null)" == "$data_key" ]] && data_complete; then
  echo "[data] data/ is up to date"
  exit 0
fi
rm -f data/.build/stamp
# shellcheck disable=SC2086
"$tool" --corpus "$corpus" --out data --jobs "$jobs" --tool-id "$tool_id" $settings
echo "$data_key" > data/.build/stamp
echo "[data] data/ built in $(( $(date +%s) - started )) s"
