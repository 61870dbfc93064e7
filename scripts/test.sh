#!/usr/bin/env bash
# Installs what is needed, builds and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
# The printing tests print on a real CUPS queue.
./scripts/print-queue.sh
cd "${BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" "$@"
