#!/usr/bin/env bash
# Sets everything up on Debian 12, builds Kestrove and its ROM set, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
cmake --build --preset default -j"$(nproc)"
exec build/default/bin/kestrove "$@"
