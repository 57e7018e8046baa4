#!/usr/bin/env bash
# Builds the player and its tests, then runs every test headless. Extra arguments go to
# cmake (e.g. -DORV_SANITIZE=ON with ORV_BUILD_DIR naming a second build tree). Ends with a
# line saying how many tests were skipped, when any were.
#
# A new sanitized tree is built with clang when clang can link sanitized programs (the
# packages of `scripts/install-deps.sh fuzz`): its UndefinedBehaviorSanitizer also catches
# calls through a pointer of the wrong function type and pointer arithmetic that overflows or
# starts from null. CC and CXX, when set, choose instead; a tree already configured keeps its
# compiler.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
sanitize=0
for arg in "$@"; do
  if [ "$arg" = -DORV_SANITIZE=ON ]; then sanitize=1; fi
done
if [ "$sanitize" = 1 ] && [ -z "${CC:-}${CXX:-}" ] && command -v clang > /dev/null &&
  command -v clang++ > /dev/null; then
  probe="$(mktemp -d)"
  if echo 'int main() { return 0; }' |
    clang++ -x c++ -fsanitize=address,undefined - -o "$probe/probe" 2> /dev/null; then
    export CC=clang CXX=clang++
  fi
  rm -rf "$probe"
fi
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
