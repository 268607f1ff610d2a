#!/usr/bin/env bash
# Checks the Debian packages that the build and the tests need. As root it
# installs the missing ones with apt-get; otherwise it prints the exact
# apt-get line to run and fails.
set -euo pipefail

# libpq-dev is the client of a schedule kept on PostgreSQL; the server
# (postgresql) is for the tests, which start one of their own, and openssl
# makes the certificate of the one that speaks TLS; the Python calendar
# readers check the calendar export in the tests.
needed=(cmake ninja-build g++ make pkg-config libncurses-dev libsqlite3-dev libical-dev tzdata
        libpq-dev postgresql openssl libgtest-dev libgmock-dev libbenchmark-dev tmux locales
        python3-icalendar python3-recurring-ical-events)
# clang brings libFuzzer for the fuzz targets; without it they run under our own driver.
wanted=(clang)

missing=()
for package in "${needed[@]}" "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them with:  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
