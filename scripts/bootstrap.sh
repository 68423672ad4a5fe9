#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Vistrel need.
# Safe to run again: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config gettext
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  libmpv-dev libpugixml-dev libcurl4-openssl-dev libc-ares-dev libicu-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri xvfb xauth ffmpeg famfamfam-flag-png locales mpv
  ccache libglib2.0-dev xdotool openbox x11-utils desktop-file-utils appstream
  libxcb1-dev
  dbus-daemon at-spi2-core python3-gi imagemagick
  fonts-noto-cjk fonts-noto-core
  clang libclang-rt-14-dev
  qt6-translations-l10n libqt6svg6
  libxml2-dev libsqlite3-dev zlib1g-dev libxml2-utils
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
