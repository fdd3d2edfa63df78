#!/usr/bin/env bash
# Builds tavelo and runs every test: installs missing Debian packages, builds
# the module, the C++ tests and the benchmarks in build/, runs ctest there
# (C++ and Python tests), then builds the C++ tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer in build-asan/ and runs them,
# and last the detector tests (worker pool, caches, parallel detection) under
# ThreadSanitizer in build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 4)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVELO_WERROR=ON
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVELO_WERROR=ON \
  -DTAVELO_SANITIZE=address,undefined -DTAVELO_BUILD_MODULE=OFF -DTAVELO_BUILD_BENCH=OFF
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVELO_WERROR=ON \
  -DTAVELO_SANITIZE=thread -DTAVELO_BUILD_MODULE=OFF -DTAVELO_BUILD_BENCH=OFF
cmake --build build-tsan --target tavelo_detector_tests
ctest --test-dir build-tsan/tests/detector --output-on-failure -j "$jobs"
