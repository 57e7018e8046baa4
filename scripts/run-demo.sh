#!/usr/bin/env bash
# Builds the player and the sample game, then plays it in a window.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh"
build="${ORV_BUILD_DIR:-$root/build}"
exec "$build/src/orvane" "$build/demo" "$@"
