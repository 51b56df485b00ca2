#!/usr/bin/env bash
# Sets everything up on Debian 12, builds Kestrove and its ROM set, and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset default
# Only what a player needs: the two programs and the ROM set (./scripts/test.sh
# builds and runs everything else).
cmake --build --preset default -j"$(nproc)" --target kestrove kestrove-headless romset
exec build/default/bin/kestrove "$@"
