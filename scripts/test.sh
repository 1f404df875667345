#!/usr/bin/env bash
# Builds everything and runs every test headless; then builds everything again with clang
# under AddressSanitizer and UndefinedBehaviorSanitizer, runs the whole suite there and
# each fuzz target for a bounded time. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tests
cmake -S . -B build -G Ninja -DBUILD_TESTING=ON >/dev/null
cmake --build build
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)

CC=clang CXX=clang++ cmake -S . -B build-check -G Ninja -DBUILD_TESTING=ON -DQUARLO_SANITIZE=ON \
  >/dev/null
cmake --build build-check
# The drivers' own code (Mesa's compiler) frees what it made with new, and leaks by design;
# the heap test asks for more than the sanitizer's allocator will ever give.
export ASAN_OPTIONS=alloc_dealloc_mismatch=0:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1
# Counting the frame's allocations needs the plain allocator: that test runs in the plain build.
(cd build-check && ctest --output-on-failure --parallel "$(nproc)" --timeout 900 \
   -E 'FrameStep\.DrawingPresentingAndClearingAllocateNothing$')
scripts/fuzz.sh build-check "${QUARLO_FUZZ_SECONDS:-45}" 5
