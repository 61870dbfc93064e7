#!/usr/bin/env bash
# Installs what is needed, builds and runs every test through CTest, then the data layer's
# tests of the MySQL/MariaDB build against a throw-away MariaDB server. The compiler of a new
# build folder is $CXX: CXX=clang++ BUILD_DIR=build-clang MYSQL_BUILD_DIR=build-clang-mysql
# builds and tests everything with clang (the sanitizer run: scripts/test-sanitize.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# Tests build without debug information: with it the build tree of every test executable
# takes some 15 GB, more than a CI machine may have free. Set BUILD_TYPE to keep it.
export BUILD_TYPE="${BUILD_TYPE:-Release}"
./scripts/setup.sh
# Tests build strictly: a compiler warning in our code fails the build (CI runs this script).
QUVENDA_WERROR="${QUVENDA_WERROR:-ON}" ./scripts/build.sh
# The printing tests print on a real CUPS queue.
./scripts/print-queue.sh
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure --parallel "$(nproc)" "$@")
# The server variant runs its data-layer tests on a throw-away MariaDB.
QUVENDA_WERROR="${QUVENDA_WERROR:-ON}" ./scripts/test-mysql.sh
