#!/usr/bin/env bash
# Renders the program's SVG pictures into the PNG files that are compiled into the program, at
# 16 and 32 pixels (the 32-pixel copies serve screens with twice the pixel density), and the
# program icon at the sizes a desktop asks for. Needs rsvg-convert (Debian: librsvg2-bin).
# Run it again after changing an SVG file and commit the PNG files with it.
set -euo pipefail
cd "$(dirname "$0")"
for svg in icons/*.svg; do
  name=$(basename "$svg" .svg)
  for size in 16 32; do
    mkdir -p "icons/$size"
    rsvg-convert -w "$size" -h "$size" -o "icons/$size/$name.png" "$svg"
  done
done
mkdir -p program
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" -o "program/vistrel-$size.png" ../../../packaging/vistrel.svg
done
# The pictures of the dialogs, at the size they are shown.
rsvg-convert -w 48 -h 48 -o pictures/update-48.png pictures/update.svg
