#!/usr/bin/env bash
# Installs what is needed, builds and runs every test through CTest, then the data layer's
# tests of the MySQL/MariaDB build against a throw-away MariaDB server.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$(nproc)" "$@")
./scripts/test-mysql.sh
