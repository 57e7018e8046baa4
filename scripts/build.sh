#!/usr/bin/env bash
# Installs what is missing, configures and builds with all cores. Extra arguments go to cmake;
# ORV_TARGETS (names separated by blanks) builds only those targets and what they need.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
groups=()
for arg in "$@"; do
  case "$arg" in
    -DORV_BENCH=ON) groups+=(bench) ;;
    -DORV_FUZZ=ON) groups+=(fuzz) ;;
  esac
done
bash "$root/scripts/install-deps.sh" "${groups[@]}"
build="${ORV_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" > /dev/null
targets=()
for t in ${ORV_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" -j"$(nproc)" "${targets[@]}"
