# Sourced by the server benches: starts a throw-away MariaDB server for the year and stops it,
# with its work folder, when the bench's shell ends. Takes SERVER_BUILD and a name for the
# server's folder ($1); sets SERVER_DIR and WORK_DIR. The server's pool (4G unless
# QUVENDA_TEST_MYSQL_BUFFER_POOL says otherwise) holds the year; its files go to /dev/shm when
# it has room for them, the work copies beside the server build.
export QUVENDA_TEST_MYSQL_BUFFER_POOL="${QUVENDA_TEST_MYSQL_BUFFER_POOL:-4G}"
export QUVENDA_TEST_MYSQL_LOG_FILE_SIZE="${QUVENDA_TEST_MYSQL_LOG_FILE_SIZE:-1G}"
SERVER_DIR="$SERVER_BUILD/$1"
shm_free_kib="$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')"
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "${shm_free_kib:-0}" -ge $((8 * 1024 * 1024)) ]; then
  SERVER_DIR="/dev/shm/quvenda-$1-$(printf '%s' "$SERVER_BUILD" | sha256sum | cut -c1-12)"
fi
WORK_DIR="$SERVER_BUILD/bench-work"
mkdir -p "$WORK_DIR"

SERVER_SCRIPT="$(pwd)/scripts/mariadb-test-server.sh"
set -a
eval "$("$SERVER_SCRIPT" start "$SERVER_DIR")"
set +a
trap '"$SERVER_SCRIPT" stop "$SERVER_DIR"; rm -rf "$WORK_DIR"; case "$SERVER_DIR" in /dev/shm/*) rm -rf "$SERVER_DIR" ;; esac' EXIT
