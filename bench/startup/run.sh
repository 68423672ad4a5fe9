#!/usr/bin/env bash
# Measures the program's start-up, from process start to the painted window, on a generated
# directory of N channels (default 10000), beside three references run in the same rounds: an empty
# Qt window, a minimal tree view of the same channels, and the program's own floor (the empty window
# after the player test that the program must pass before any window). Each round runs the four in
# turn; the medians and the ratios (program / empty window, program / tree view, floor / empty
# window) are printed at the end.
# Optionally the program has a stored playlist of P entries (about 150 bytes a line) as opened
# earlier; the tree view then shows the playlist's channels too, and a fifth run of it without them
# gives the ratios against the directory alone. Run from the build folder's parent:
#   bash bench/startup/run.sh build [channels] [runs] [playlist entries]
set -euo pipefail
build=${1:-build}
channels=${2:-10000}
runs=${3:-5}
playlist_entries=${4:-0}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/bin/make_directory" "$folder" --channels "$channels" > /dev/null
cp "$build/bin/startup_probe" "$build/bin/empty_window_reference" "$build/bin/tree_view_reference" \
  "$build/bin/player_floor_reference" \
  "$build"/bin/vistrel*.mo "$folder"/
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

# Every program runs in the directory's folder, where the references find the files too. The
# directory-only tree is the tree view without the stored playlist, for comparison.
run() {
  local command=("./$1")
  [ "$1" = directory_tree_reference ] && command=(./tree_view_reference --directory-only)
  if [ -n "${DISPLAY:-}" ]; then
    (cd "$folder" && "${command[@]}")
  else
    (cd "$folder" && xvfb-run -a -s "-screen 0 1280x1024x24" "${command[@]}")
  fi
}

programs="startup_probe empty_window_reference tree_view_reference player_floor_reference"
[ "$playlist_entries" -gt 0 ] && programs="$programs directory_tree_reference"
for round in $(seq "$runs"); do
  for program in $programs; do
    echo "== $program, round $round"
    run "$program" | tee "$folder/out.txt"
    # Seconds to the first painting and the peak memory in kB, one line a run.
    awk '/^painted after/ { seconds = $3 } /^VmHWM/ { peak = $2 }
         END { print seconds, peak }' "$folder/out.txt" >> "$folder/$program.times"
  done
done

median() {
  sort -g | awk '{ value[NR] = $1 }
                 END { if (NR % 2) print value[(NR + 1) / 2]; else print (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}
echo
echo "== $channels channels, $runs rounds, playlist entries: $playlist_entries"
printf '%-24s %12s %12s\n' "" "median ms" "peak MiB"
for program in $programs; do
  ms=$(awk '{ print $1 * 1000 }' "$folder/$program.times" | median)
  mib=$(awk '{ print $2 / 1024 }' "$folder/$program.times" | median)
  printf '%-24s %12.0f %12.1f\n' "$program" "$ms" "$mib"
  eval "ms_$program=$ms mib_$program=$mib"
done
awk -v program="$ms_startup_probe" -v empty="$ms_empty_window_reference" -v tree="$ms_tree_view_reference" \
    -v floor="$ms_player_floor_reference" \
    -v programMemory="$mib_startup_probe" -v treeMemory="$mib_tree_view_reference" 'BEGIN {
  printf "time: program / empty window %.2fx, program / tree view %.2fx\n", program / empty, program / tree
  printf "player floor: floor / empty window %.2fx, program - floor %.0f ms\n", floor / empty, program - floor
  printf "peak memory: program / tree view %.2fx\n", programMemory / treeMemory }'
if [ "$playlist_entries" -gt 0 ]; then
  awk -v program="$ms_startup_probe" -v tree="$ms_directory_tree_reference" \
      -v programMemory="$mib_startup_probe" -v treeMemory="$mib_directory_tree_reference" 'BEGIN {
    printf "against the tree of the directory alone: time %.2fx, peak memory %.2fx\n", program / tree, programMemory / treeMemory }'
fi
