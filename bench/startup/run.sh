#!/usr/bin/env bash
# Measures the program's start-up, from process start to the painted window, on a generated
# directory of N channels (default 10000), several runs, optionally with a stored playlist of P
# entries (about 150 bytes a line) as opened earlier. Run from the build folder's parent:
#   bash bench/startup/run.sh build [channels] [runs] [playlist entries]
set -euo pipefail
build=${1:-build}
channels=${2:-10000}
runs=${3:-5}
playlist_entries=${4:-0}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bin/make_directory" "$folder" --channels "$channels" > /dev/null
cp "$build/bin/startup_probe" "$build"/bin/vistrel*.mo "$folder"/
export XDG_DATA_HOME="$folder/data"
if [ "$playlist_entries" -gt 0 ]; then
  # The playlist as the program keeps it: its copy and the index naming it.
  mkdir -p "$XDG_DATA_HOME/Vistrel/playlists"
  python3 - "$XDG_DATA_HOME/Vistrel" "$playlist_entries" <<'EOF_PY'
import sys
folder, count = sys.argv[1], int(sys.argv[2])
groups = ["News", "Sport", "Movies", "Kids", "Music", "Documentary", "Entertainment", "Regional"]
with open(folder + "/playlists/1.m3u8", "w") as playlist:
    playlist.write('#EXTM3U url-tvg="http://guide.example/epg.xml.gz"\n')
    for i in range(count):
        playlist.write('#EXTINF:-1 tvg-id="ch%d.tv" tvg-logo="http://logo.example/%d.png" group-title="%s",'
                       'Channel %d HD\nhttp://stream.example/live/%d/index.m3u8\n' % (i, i, groups[i % 8], i, i))
with open(folder + "/playlists.xml", "w") as index:
    index.write('\ufeff<?xml version="1.0" encoding="UTF-8"?>\n<Playlists><playlist><id>1</id><name>big</name>'
                '<source>/tmp/big.m3u8</source><fetched>1765000000</fetched></playlist></Playlists>')
EOF_PY
fi
for _ in $(seq "$runs"); do
  if [ -n "${DISPLAY:-}" ]; then
    "$folder/startup_probe"
  else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$folder/startup_probe"
  fi
done
