#!/usr/bin/env bash
# Builds the MySQL/MariaDB variant into ./build-mysql (or $MYSQL_BUILD_DIR): only the logic
# libraries and the database tests, no screens. Starts a throw-away MariaDB server under it
# and runs every database test there (CTest label "database": each headless test that opens
# a database joins it, see quvenda_test) plus the server-only tests below.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${MYSQL_BUILD_DIR:-build-mysql}"
# Tests run on the server beside the "database" label (one a line).
TESTS=(
  test_mariadb
  test_mariadb_schema
  test_dbconfig
  test_schemareader
  test_backup_engines
)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" -DDB_DRIVER=mysql \
  -DQUVENDA_WERROR="${QUVENDA_WERROR:-OFF}" -DQUVENDA_BUILD_BENCH=ON "$@" >/dev/null
# The server's benchmarks are built here too (run by hand, like every benchmark).
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target database_tests "${TESTS[@]}" \
  bench_querybuilder_mariadb bench_sale bench_fifo bench_reports_mariadb

# The server keeps its files in memory where the system offers a memory file system: every
# test migrates fresh databases, and on a disk the server spends most of that time waiting
# for the file system (five times as long here). A run's server files grow to some 400 MB,
# so a small memory file system (a container's 64 MB, say) is left alone.
SERVER_DIR="$(pwd)/$BUILD_DIR/mariadb"
shm_free_kib="$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "${shm_free_kib:-0}" -ge $((2 * 1024 * 1024)) ]; then
  SERVER_DIR="/dev/shm/quvenda-mariadb-$(printf '%s' "$(pwd)/$BUILD_DIR" | sha256sum | cut -c1-12)"
fi
SERVER_SCRIPT="$(pwd)/scripts/mariadb-test-server.sh"
set -a
eval "$("$SERVER_SCRIPT" start "$SERVER_DIR")"
set +a
trap '"$SERVER_SCRIPT" stop "$SERVER_DIR"; case "$SERVER_DIR" in /dev/shm/*) rm -rf "$SERVER_DIR" ;; esac' EXIT

cd "$BUILD_DIR"
# One server for all: every test makes databases of its own, so they run side by side.
names="$({ ctest -N -L database | sed -n 's/^ *Test *#[0-9]*: //p'; printf '%s\n' "${TESTS[@]}"; } | sort -u | paste -sd'|')"
ctest --output-on-failure --parallel "$(nproc)" -R "^(${names})\$"
