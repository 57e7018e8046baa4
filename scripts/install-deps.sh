#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the sample game need.
# Packages already present are skipped; apt-get runs only when something is missing.
set -euo pipefail

packages=(
  # build
  cmake g++ pkg-config make
  # libraries
  libsdl2-dev libpng-dev zlib1g-dev libogg-dev libvorbis-dev
  libfreetype-dev libfontconfig-dev libfluidsynth-dev
  libavformat-dev libavcodec-dev libswresample-dev libswscale-dev libavutil-dev
  # data
  fonts-ipafont-gothic fonts-ipafont-mincho timgm6mb-soundfont
  console-setup-linux  # the 8 x 8 console font the SYSFONT sheet is made from
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  libpixman-1-dev  # the benchmarks' yardstick
  sound-theme-freedesktop alsa-utils openttd-openmsx
)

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
