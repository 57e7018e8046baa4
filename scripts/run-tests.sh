#!/usr/bin/env bash
# Builds the player and its tests, then runs every test headless. Extra arguments go to
# cmake (e.g. -DORV_SANITIZE=ON with ORV_BUILD_DIR naming a second build tree). Ends with a
# line saying how many tests were skipped, when any were.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" "$@"
build="${ORV_BUILD_DIR:-$root/build}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300 | tee "$log" ||
  status=$?
# ctest hides a skipped test's own words; its summary lists them as "(Skipped)".
skipped="$(grep -c '^[[:space:]]*[0-9][0-9]* - .* (Skipped)$' "$log" || true)"
if [ "$skipped" -gt 0 ]; then
  testdata="${ORV_TESTDATA_DIR:-$(cd "$root/.." && pwd)/shared/testdata}"
  echo "$skipped tests skipped; the picture suites pngsuite/ and bmpsuite/ go in $testdata" \
    "(or in a folder ORV_TESTDATA_DIR names); ctest --test-dir $build -V -R <name> says why."
fi
exit "$status"
