#!/usr/bin/env bash
# Installs what is needed, builds and starts Quvenda.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
exec "${BUILD_DIR:-build}/src/quvenda"
