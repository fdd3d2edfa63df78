#!/usr/bin/env bash
# Regenerates docs/data.md and docs/data-accuracy.png: builds data/ and the
# module when needed, measures every language's test data in both accuracy
# modes and plots the result (installing Debian's python3-matplotlib for the
# system python3 when it is missing).
set -euo pipefail
cd "$(dirname "$0")/../.."

bash scripts/build-data.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tavelo_module
corpus="${TAVELO_CORPUS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavelo-corpus}/corpus"

mkdir -p docs
json=build/data-accuracy.json
build/tavelo-python tools/report/accuracy.py --data data --corpus "$corpus" \
  --out docs/data.md --json "$json"

if ! /usr/bin/python3 -c "import matplotlib" 2>/dev/null; then
  echo "[report] installing python3-matplotlib"
  sudo_cmd=""
  [[ $(id -u) -eq 0 ]] || sudo_cmd="sudo"
  $sudo_cmd apt-get install -y --no-install-recommends python3-matplotlib >/dev/null
fi
/usr/bin/python3 tools/report/plot.py "$json" docs/data-accuracy.png
echo "[report] docs/data.md and docs/data-accuracy.png written"
