#!/usr/bin/env bash
# Builds the game in a folder of its own (build-play/), so that it leaves the build/ of the
# tests, the tools and the benchmarks as it was, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-play -G Ninja -DBUILD_TESTING=OFF >/dev/null
cmake --build build-play --target varno
exec build-play/bin/varno
