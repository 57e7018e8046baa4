#!/usr/bin/env bash
# Builds the player and its tests, then runs every test headless. Extra arguments go to
# cmake (e.g. -DORV_SANITIZE=ON with ORV_BUILD_DIR naming a second build tree).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$@"
build="${ORV_BUILD_DIR:-$root/build}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
