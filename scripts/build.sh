#!/usr/bin/env bash
# Configures and builds Quvenda into ./build (or $BUILD_DIR). QUVENDA_WERROR=ON (set by
# scripts/test.sh, which CI runs) makes compiler warnings in our code errors; plain builds show them.
# BUILD_TARGETS names the targets to build (default: everything, every test and benchmark too).
# CXX picks the compiler of a new build folder (CXX=clang++ builds with clang).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
      -DQUVENDA_WERROR="${QUVENDA_WERROR:-OFF}" "$@"
targets=()
for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$BUILD_DIR" --parallel "${BUILD_JOBS:-$(nproc)}" "${targets[@]}"
