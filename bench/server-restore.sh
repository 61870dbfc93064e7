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

# shellcheck source=support/year-server.sh
source bench/support/year-server.sh mariadb-restore

QUVENDA_BENCH_SERVER_PID="$(cat "$SERVER_DIR/mysqld.pid")" TMPDIR="$WORK_DIR" "$SERVER_BUILD/bench/bench_server_restore"
