#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into ./build-asan (or
# $ASAN_BUILD_DIR) and runs every test there, with leak detection on: an overflow, a use after
# free, undefined arithmetic or a leak fails its test (the options: QUVENDA_ASAN_OPTIONS in
# cmake/Quvenda.cmake). Arguments go to ctest (-R, -L ...). BUILD_JOBS and TEST_JOBS bound the
# parallel work (default: every processor); CXX=clang++ builds a new folder with clang.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"
export BUILD_TYPE="${BUILD_TYPE:-Release}"
# Benchmarks are not run here; a sanitizer's own warnings are no failure of the build.
QUVENDA_WERROR="${QUVENDA_WERROR:-OFF}" ./scripts/build.sh -DQUVENDA_SANITIZE=ON -DQUVENDA_BUILD_BENCH=OFF
# The printing tests print on a real CUPS queue.
./scripts/print-queue.sh
started=$(date +%s)
status=0
(cd "$BUILD_DIR" && ctest --output-on-failure --parallel "${TEST_JOBS:-$(nproc)}" "$@") || status=$?
echo "test-sanitize: the suite took $(( $(date +%s) - started )) s under the sanitizers"
exit "$status"
