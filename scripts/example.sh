#!/usr/bin/env bash
# Builds the tavelo module on its built-in models and runs the example
# program: detection of a handful of texts, confidence values and sections.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-data.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target tavelo_module
build/tavelo-python examples/detect_languages.py
