#!/usr/bin/env bash
# Starts (once) a throw-away MariaDB server for the tests of the MySQL/MariaDB build, with
# its own data folder, socket and port under the given folder, and creates the test database
# and account. Idempotent: a server already answering on the socket is reused.
#   scripts/mariadb-test-server.sh start <folder>   (prints the settings as shell lines)
#   scripts/mariadb-test-server.sh stop <folder>
set -euo pipefail

ACTION="${1:-start}"
ROOT="$(realpath -m "${2:-build-mysql/mariadb}")"
DATA="$ROOT/data"
SOCKET="$ROOT/mysqld.sock"
PID_FILE="$ROOT/mysqld.pid"
PORT_FILE="$ROOT/port"
DATABASE="${QUVENDA_TEST_MYSQL_DATABASE:-quvenda_test}"
USER_NAME="${QUVENDA_TEST_MYSQL_USER:-quvenda_test}"
PASSWORD="${QUVENDA_TEST_MYSQL_PASSWORD:-quvenda-test-pw}"
# Small by default (the tests' databases are small); a benchmark over a year of a shop asks
# for a pool that holds it and a redo log that does not checkpoint on every few rows.
BUFFER_POOL="${QUVENDA_TEST_MYSQL_BUFFER_POOL:-64M}"
LOG_FILE_SIZE="${QUVENDA_TEST_MYSQL_LOG_FILE_SIZE:-16M}"

client() { mariadb --no-defaults --protocol=socket --socket="$SOCKET" -uroot "$@"; }
answering() { [ -S "$SOCKET" ] && mariadb-admin --no-defaults --socket="$SOCKET" -uroot ping >/dev/null 2>&1; }

stop_server() {
  if [ -f "$PID_FILE" ]; then
    local pid
    pid="$(cat "$PID_FILE")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
}

if [ "$ACTION" = "stop" ]; then
  stop_server
  exit 0
fi

# The first free port from 33306 on, unless one is asked for: several work trees may each
# run a server of their own on one machine.
free_port() {
  local port=33306
  while (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
  echo "$port"
}

mkdir -p "$ROOT"
if answering && [ -f "$PORT_FILE" ]; then
  PORT="$(cat "$PORT_FILE")"
else
  PORT="${QUVENDA_TEST_MYSQL_PORT:-$(free_port)}"
fi
if ! answering; then
  if [ ! -d "$DATA/mysql" ]; then
    rm -rf "$DATA"
    mariadb-install-db --no-defaults --user="$(id -un)" --datadir="$DATA" --auth-root-authentication-method=socket \
      --skip-test-db >"$ROOT/install.log" 2>&1
  fi
  # Small buffers, no binary log and no syncing to disk: the server only lives for one test
  # run, and schema changes are slow when every file is synced. Its temporary tables go to a
  # folder of its own: a clean-up of the shared /tmp by anything else running on the machine
  # deleted them under a running statement ("Error on delete of '/tmp/#sql-temptable...'").
  mkdir -p "$ROOT/tmp"
  mariadbd --no-defaults --user="$(id -un)" --datadir="$DATA" --socket="$SOCKET" --port="$PORT" \
    --bind-address=127.0.0.1 --pid-file="$PID_FILE" --log-error="$ROOT/error.log" --tmpdir="$ROOT/tmp" \
    --innodb-buffer-pool-size="$BUFFER_POOL" --innodb-log-file-size="$LOG_FILE_SIZE" --innodb-flush-log-at-trx-commit=0 \
    --innodb-flush-method=nosync --innodb-doublewrite=0 --innodb-file-per-table=0 --skip-log-bin \
    --skip-name-resolve --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
    >/dev/null 2>&1 &
  for _ in $(seq 1 300); do answering && break; sleep 0.1; done
  answering || { echo "MariaDB test server did not start; see $ROOT/error.log" >&2; exit 1; }
  echo "$PORT" >"$PORT_FILE"
fi

client <<SQL
CREATE DATABASE IF NOT EXISTS \`$DATABASE\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
CREATE USER IF NOT EXISTS '$USER_NAME'@'localhost' IDENTIFIED BY '$PASSWORD';
CREATE USER IF NOT EXISTS '$USER_NAME'@'127.0.0.1' IDENTIFIED BY '$PASSWORD';
-- Every test makes and drops databases of its own under this prefix.
GRANT ALL PRIVILEGES ON \`${DATABASE}%\`.* TO '$USER_NAME'@'localhost';
GRANT ALL PRIVILEGES ON \`${DATABASE}%\`.* TO '$USER_NAME'@'127.0.0.1';
FLUSH PRIVILEGES;
SQL

cat <<ENV
QUVENDA_TEST_MYSQL_SOCKET=$SOCKET
QUVENDA_TEST_MYSQL_PORT=$PORT
QUVENDA_TEST_MYSQL_DATABASE=$DATABASE
QUVENDA_TEST_MYSQL_USER=$USER_NAME
QUVENDA_TEST_MYSQL_PASSWORD=$PASSWORD
ENV
