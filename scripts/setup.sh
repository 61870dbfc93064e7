#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Quvenda needs.
# Idempotent; run as root (or through sudo) on Debian 12.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config git lld
  # Qt 6 and the libraries of the application
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-multimedia-dev
  qt6-connectivity-dev qt6-positioning-dev qt6-l10n-tools libgl1-mesa-dev
  libsqlite3-dev sqlite3 libmariadb-dev mariadb-server libssl-dev libcrypt-dev zlib1g-dev libzxing-dev
  # tests and benchmarks
  libbenchmark-dev xvfb xauth openbox xdotool x11-utils fonts-dejavu-core
  # printing: the CUPS client library, and the real print system the printing tests use
  libcups2-dev cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  # the independent reader of backup files (zipfile with PBKDF2 and AES-GCM)
  python3 python3-cryptography
  # a mocked BlueZ on a private bus for the Bluetooth device list
  dbus-daemon python3-dbusmock
  # an independent reading of code page 864 and an independent bidirectional reordering
  # (GNU FriBidi's command) for the printer text tests
  python3 libfribidi-bin
  # the independent reader and writer of workbooks, and the spreadsheet program the
  # written workbooks are converted by
  python3-openpyxl libreoffice-calc-nogui
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for package in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

$SUDO apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
