#!/usr/bin/env bash
# Installs what is needed, builds the application alone (no tests, no benchmarks) in Release
# and starts it. scripts/test.sh builds everything.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
BUILD_TYPE="${BUILD_TYPE:-Release}" BUILD_TARGETS=quvenda ./scripts/build.sh
exec "${BUILD_DIR:-build}/src/quvenda" "$@"
