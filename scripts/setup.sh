#!/usr/bin/env bash
# Installs what Kestrove needs to build, run and test on Debian 12, skipping
# packages that are already there. Safe to run again and again.
set -euo pipefail

# shellcheck source=lib/debian-source.sh
. "$(dirname "${BASH_SOURCE[0]}")/lib/debian-source.sh"

need \
  build-essential cmake ninja-build pkg-config git \
  libsdl2-dev libzip-dev zlib1g-dev nlohmann-json3-dev \
  libcpp-httplib-dev libsqlite3-dev libpq-dev \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth
