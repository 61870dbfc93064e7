#!/usr/bin/env bash
# Builds the MySQL/MariaDB variant (only the data layer and its tests) into ./build-mysql (or
# $MYSQL_BUILD_DIR), starts a throw-away MariaDB server under it and runs those tests there.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${MYSQL_BUILD_DIR:-build-mysql}"
TESTS=(test_dbconfig test_schemareader test_mariadb test_mariadb_schema test_backup_engines)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DDB_DRIVER=mysql \
  -DQUVENDA_WERROR="${QUVENDA_WERROR:-OFF}" -DQUVENDA_BUILD_BENCH=ON "$@" >/dev/null
# The server's query-builder benchmark is built here too (run by hand, like every benchmark).
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target "${TESTS[@]}" bench_querybuilder_mariadb

SERVER_DIR="$(pwd)/$BUILD_DIR/mariadb"
SERVER_SCRIPT="$(pwd)/scripts/mariadb-test-server.sh"
set -a
eval "$("$SERVER_SCRIPT" start "$SERVER_DIR")"
set +a
trap '"$SERVER_SCRIPT" stop "$SERVER_DIR"' EXIT

cd "$BUILD_DIR"
# One server for all: the tests make their own databases, so they may still run side by side.
ctest --output-on-failure --parallel "$(nproc)" -R "^($(IFS='|'; echo "${TESTS[*]}"))\$"
