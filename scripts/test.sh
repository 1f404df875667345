#!/usr/bin/env bash
# Builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
cmake -S . -B build -G Ninja -DBUILD_TESTING=ON >/dev/null
cmake --build build
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
