#!/usr/bin/env bash
# Runs bench_server_restore on a throw-away MariaDB server of its own:
#   bench/server-restore.sh [SERVER_BUILD]   (default build-mysql, built with QUVENDA_BUILD_BENCH)
# QUVENDA_YEAR_DB names another year file (the 100,000-line one, say); QUVENDA_BENCH_RUNS the
# pairs. The server's pool (4G here) holds the year; its files go to /dev/shm when it has room
# for them, the work copies of the year file, its snapshot and table files (some 4 GB) beside
# the server build.
set -euo pipefail
cd "$(dirname "$0")/.."
SERVER_BUILD="$(realpath "${1:-build-mysql}")"

export QUVENDA_TEST_MYSQL_BUFFER_POOL="${QUVENDA_TEST_MYSQL_BUFFER_POOL:-4G}"
export QUVENDA_TEST_MYSQL_LOG_FILE_SIZE="${QUVENDA_TEST_MYSQL_LOG_FILE_SIZE:-1G}"
SERVER_DIR="$SERVER_BUILD/mariadb-restore"
shm_free_kib="$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "${shm_free_kib:-0}" -ge $((8 * 1024 * 1024)) ]; then
  SERVER_DIR="/dev/shm/quvenda-mariadb-restore-$(printf '%s' "$SERVER_BUILD" | sha256sum | cut -c1-12)"
fi
WORK_DIR="$SERVER_BUILD/bench-work"
mkdir -p "$WORK_DIR"

SERVER_SCRIPT="$(pwd)/scripts/mariadb-test-server.sh"
set -a
eval "$("$SERVER_SCRIPT" start "$SERVER_DIR")"
set +a
trap '"$SERVER_SCRIPT" stop "$SERVER_DIR"; rm -rf "$WORK_DIR"; case "$SERVER_DIR" in /dev/shm/*) rm -rf "$SERVER_DIR" ;; esac' EXIT

QUVENDA_BENCH_SERVER_PID="$(cat "$SERVER_DIR/mysqld.pid")" TMPDIR="$WORK_DIR" "$SERVER_BUILD/bench/bench_server_restore"
