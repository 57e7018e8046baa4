#!/usr/bin/env bash
# Builds the readers' libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build tree of their own, then runs each for a few seconds
# (ORV_FUZZ_SECONDS, 5): over its corpus first, then on inputs it makes itself. New inputs go
# to a temporary folder, never into the committed corpus; an input that crashes a reader is
# kept in the build tree's fuzz-findings/. Extra arguments go to cmake.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORV_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${ORV_FUZZ_SECONDS:-5}"
readers=(scene events include map text load save replay)
pictures=(bmp_reader:bmpsuite png_reader:pngsuite)
targets=()
for r in "${readers[@]}"; do targets+=("fuzz_$r"); done
for p in "${pictures[@]}"; do targets+=("fuzz_${p%%:*}"); done

CC=clang CXX=clang++ ORV_BUILD_DIR="$build" ORV_TARGETS="${targets[*]}" \
  bash "$root/scripts/build.sh" -DORV_FUZZ=ON -DORV_SANITIZE=ON -DORV_TESTS=OFF "$@"

testdata="${ORV_TESTDATA_DIR:-$root/../shared/testdata}"
findings="$build/fuzz-findings"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

run() {  # target, then the corpus folders it starts from
  local target="$1"
  shift
  mkdir -p "$work/$target"
  local corpora=()
  for c in "$@"; do
    if [ -d "$c" ]; then corpora+=("$c"); fi
  done
  echo "== $target: ${seconds} s over ${corpora[*]:-no corpus}"
  if ! "$build/fuzz/$target" "$work/$target" "${corpora[@]}" -max_total_time="$seconds" \
    -timeout=60 -artifact_prefix="$findings/$target-" -print_final_stats=0 \
    > "$work/$target.log" 2>&1; then
    cat "$work/$target.log"
    echo "$target found a fault; the input is in $findings" >&2
    return 1
  fi
  grep -E '^#[0-9]+[[:space:]]+(INITED|DONE)' "$work/$target.log" | tail -2 || true
}

for r in "${readers[@]}"; do run "fuzz_$r" "$root/fuzz/corpus/$r"; done
for p in "${pictures[@]}"; do run "fuzz_${p%%:*}" "$testdata/${p##*:}"; done
echo "fuzz targets: ${#targets[@]} ran for ${seconds} s each without a finding"
