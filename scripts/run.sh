#!/usr/bin/env bash
# Builds Vistrel and starts it from the build tree. Installs what it needs first. Without a
# display (no DISPLAY or WAYLAND_DISPLAY) the program runs inside a virtual X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target vistrel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running Vistrel inside a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/vistrel
fi
exec build/bin/vistrel
