#!/usr/bin/env bash
# Builds tavelo and runs every test: installs missing Debian packages, builds
# the module, the C++ tests and the benchmarks in build/; builds and runs the
# C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/, the detector tests (worker pool, caches, parallel detection)
# under ThreadSanitizer in build-tsan/, and the pickle fuzzer for a minute in
# build-fuzz/; and last runs ctest in build/ (C++ and Python tests), whose
# summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build-data.sh
jobs=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 4)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVELO_WERROR=ON
cmake --build build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVELO_WERROR=ON \
  -DTAVELO_SANITIZE=address,undefined -DTAVELO_BUILD_MODULE=OFF -DTAVELO_BUILD_BENCH=OFF
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVELO_WERROR=ON \
  -DTAVELO_SANITIZE=thread -DTAVELO_BUILD_MODULE=OFF -DTAVELO_BUILD_BENCH=OFF
cmake --build build-tsan --target tavelo_detector_tests
ctest --test-dir build-tsan/tests/detector --output-on-failure -j "$jobs"

# Fuzzing: the pickle decoder and the value-class state readers for about a
# minute under libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# (clang), seeded with the writers' own states. A crash fails the script; its
# input is left in build-fuzz/ as crash-*.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVELO_FUZZ=ON -DTAVELO_BUILD_MODULE=OFF -DTAVELO_BUILD_BENCH=OFF
cmake --build build-fuzz --target pickle_fuzz pickle_fuzz_seeds
rm -rf build-fuzz/pickle-seeds
mkdir -p build-fuzz/pickle-seeds build-fuzz/pickle-corpus
build-fuzz/fuzz/pickle_fuzz_seeds build-fuzz/pickle-seeds
build-fuzz/fuzz/pickle_fuzz -max_total_time=60 -rss_limit_mb=2048 -max_len=4096 \
  -dict=fuzz/pickle.dict -artifact_prefix=build-fuzz/ \
  build-fuzz/pickle-corpus build-fuzz/pickle-seeds

ctest --test-dir build --output-on-failure -j "$jobs"
