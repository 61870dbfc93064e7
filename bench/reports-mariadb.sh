#!/usr/bin/env bash
# Runs bench_reports_mariadb on a throw-away MariaDB server of its own, checked against the
# SQLite build's report_totals:
#   bench/reports-mariadb.sh [SERVER_BUILD [SQLITE_BUILD]]   (default build-mysql and build)
# Both builds need QUVENDA_BUILD_BENCH (targets bench_reports_mariadb and report_totals).
# QUVENDA_YEAR_DB names another year file (the 100,000-line one, say); QUVENDA_BENCH_RUNS
# the runs a side. The server's pool (QUVENDA_TEST_MYSQL_BUFFER_POOL, 4G here) holds the
# year; its files go to /dev/shm when it has room for them, the work copies of the year
# file and its snapshot (some 3 GB) beside the server build.
set -euo pipefail
cd "$(dirname "$0")/.."
SERVER_BUILD="$(realpath "${1:-build-mysql}")"
SQLITE_BUILD="$(realpath -m "${2:-build}")"

# shellcheck source=support/year-server.sh
source bench/support/year-server.sh mariadb-year

# Looked for when the check starts, after the timings.
export QUVENDA_SQLITE_REPORT_TOTALS="${QUVENDA_SQLITE_REPORT_TOTALS:-$SQLITE_BUILD/bench/report_totals}"
TMPDIR="$WORK_DIR" "$SERVER_BUILD/bench/bench_reports_mariadb"
