#!/bin/sh
# Makes what the player tests need: small MPEG-TS streams and an HLS playlist at a low resolution,
# each picture's top and bottom halves in different colours, the HTML page, and a German locale
# for the test that runs the player under it.
# Usage: make_player_streams.sh <output folder> <fixture folder>
set -eu
out=$1
fixtures=$2
mkdir -p "$out/hls" "$out/locale"

# <name> <seconds> <top colour> <bottom colour> <tone in Hz>
make_ts() {
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=$3:s=160x120:r=25:d=$2,drawbox=x=0:y=60:w=160:h=60:color=$4:t=fill" \
    -f lavfi -i "sine=frequency=$5:sample_rate=48000:duration=$2" \
    -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac -b:a 48k \
    -f mpegts "$out/$1.ts"
}

make_ts red-blue 30 red blue 440
make_ts green-yellow 30 lime yellow 660
make_ts short 2 red blue 440

# One picture with two audio languages, for the choice of the audio track.
ffmpeg -nostdin -hide_banner -loglevel error -y -i "$out/red-blue.ts" \
  -f lavfi -i "sine=frequency=880:sample_rate=48000:duration=30" \
  -map 0:v -map 0:a -map 1:a -c:v copy -c:a aac -b:a 48k \
  -metadata:s:a:0 language=eng -metadata:s:a:1 language=deu \
  -f mpegts "$out/two-audio.ts"

ffmpeg -nostdin -hide_banner -loglevel error -y -i "$out/red-blue.ts" -c copy \
  -f hls -hls_time 2 -hls_playlist_type vod -hls_segment_filename "$out/hls/segment%d.ts" \
  "$out/hls/index.m3u8"

cp "$fixtures/page.html" "$out/page.html"

# The German locale is made here (the machine need not have it installed); without it the test
# that needs it says so and is skipped.
localedef -i de_DE -f UTF-8 "$out/locale/de_DE.UTF-8" 2>/dev/null ||
  echo "make_player_streams.sh: the German locale could not be made; its test will be skipped" >&2
