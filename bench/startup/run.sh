#!/usr/bin/env bash
# Measures the program's start-up, from process start to the painted window, on a generated
# directory of N channels (default 10000), several runs. Run from the build folder's parent:
#   bash bench/startup/run.sh build [channels] [runs]
set -euo pipefail
build=${1:-build}
channels=${2:-10000}
runs=${3:-5}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bin/make_directory" "$folder" --channels "$channels" > /dev/null
cp "$build/bin/startup_probe" "$build"/bin/vistrel*.mo "$folder"/
export XDG_DATA_HOME="$folder/data"
for _ in $(seq "$runs"); do
  if [ -n "${DISPLAY:-}" ]; then
    "$folder/startup_probe"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$folder/startup_probe"
  fi
done
