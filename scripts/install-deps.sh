#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the sample game need; with the
# argument "bench" also those only the benchmarks need, with "fuzz" those only the fuzz build
# needs. Packages already present are skipped; apt-get runs only when something is missing.
set -euo pipefail

packages=(
  # build
  cmake g++ pkg-config make
  # libraries the player links: SDL2 (window, input, sound output), libpng and zlib
  # (pictures, screenshots), Ogg Vorbis (sounds and tunes), FreeType and fontconfig (text),
  # FluidSynth (MIDI tunes), FFmpeg (the media players' films and sounds)
  libsdl2-dev libpng-dev zlib1g-dev libogg-dev libvorbis-dev
  libfreetype-dev libfontconfig-dev libfluidsynth-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libswscale-dev
  # data the player uses at run time
  fonts-ipafont-gothic fonts-ipafont-mincho  # the Gothic and Mincho faces of game texts
  timgm6mb-soundfont                         # the General MIDI sound font
  console-setup-linux  # the 8 x 8 console font the SYSFONT sheet is made from
  # tests
  libgtest-dev
  sound-theme-freedesktop  # real Ogg Vorbis files the sound tests play
  alsa-utils               # real WAV files the sound and media tests play
  openttd-openmsx          # real MIDI files the tune tests play
)
for group in "$@"; do
  case "$group" in
    bench)
      packages+=(
        libbenchmark-dev  # Google Benchmark
        libpixman-1-dev   # the drawing benchmarks' yardstick
      )
      ;;
    fuzz)
      packages+=(
        clang               # libFuzzer's compiler
        libclang-rt-14-dev  # libFuzzer and clang's sanitizer run-times
      )
      ;;
    *)
      echo "install-deps.sh: unknown group \"$group\" (bench, fuzz)" >&2
      exit 2
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
