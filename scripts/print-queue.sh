#!/usr/bin/env bash
# Starts CUPS and the test print queue that the printing tests submit to. Idempotent: a
# running scheduler, device or queue is left as it is.
#
# The queue "Quvenda_Test" is a raw CUPS queue (documents pass unchanged) on the null device;
# the scheduler keeps every job's document (PreserveJobFiles), so that tests can read back
# exactly what was submitted: /var/spool/cups/d<job id>-001.
set -euo pipefail

QUEUE="${QUVENDA_TEST_PRINTER:-Quvenda_Test}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

scheduler_up() { lpstat -r 2>/dev/null | grep -q "is running"; }

if ! scheduler_up; then
  state="$(systemctl is-system-running 2>/dev/null || true)"
  if [ "$state" = "running" ] || [ "$state" = "degraded" ]; then
    $SUDO systemctl start cups
  else
    # No service manager (containers, CI): the scheduler runs as its own daemon.
    $SUDO /usr/sbin/cupsd
  fi
  for _ in $(seq 1 50); do scheduler_up && break; sleep 0.1; done
  scheduler_up || { echo "print-queue: the CUPS scheduler did not start" >&2; exit 1; }
fi

if ! cupsctl 2>/dev/null | grep -qi "^PreserveJobFiles=yes"; then
  # cupsctl restarts the scheduler itself.
  $SUDO cupsctl PreserveJobFiles=yes
  for _ in $(seq 1 50); do scheduler_up && break; sleep 0.1; done
fi

if ! lpstat -p "$QUEUE" >/dev/null 2>&1; then
  # A raw queue: CUPS hands the document to the device untouched.
  $SUDO lpadmin -p "$QUEUE" -E -v file:///dev/null -m raw 2>/dev/null
fi
$SUDO cupsenable "$QUEUE"
$SUDO cupsaccept "$QUEUE"
