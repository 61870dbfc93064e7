#!/usr/bin/env bash
# Configures and builds Quvenda into ./build (or $BUILD_DIR). QUVENDA_WERROR=ON (set by
# scripts/test.sh, which CI runs) makes compiler warnings in our code errors; plain builds show them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
      -DQUVENDA_WERROR="${QUVENDA_WERROR:-OFF}" "$@"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
