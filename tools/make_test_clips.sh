#!/usr/bin/env bash
# Makes the tiny test clips in tests/platform/video/data/ (committed). The packaged challenge and
# instruction videos are made by tools/make_media.py at build time.
# Needs ffmpeg: apt-get install -y --no-install-recommends ffmpeg
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
testdata="$root/tests/platform/video/data"
mkdir -p "$testdata"

# A one-second clip and a video of a single frame.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=160x120:r=24:d=1" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" \
  -c:v libx264 -preset veryslow -crf 35 -pix_fmt yuv420p -c:a aac -b:a 24k -ac 1 -shortest \
  "$testdata/one_second.mp4"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=160x120:r=24" -frames:v 1 \
  -c:v libx264 -pix_fmt yuv420p "$testdata/one_frame.mp4"
# Twenty-four seconds at 10 frames a second, a keyframe every five seconds: ten-second skips land
# between keyframes.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=64x48:r=10:d=24" \
  -c:v libx264 -preset veryslow -crf 40 -g 50 -pix_fmt yuv420p "$testdata/twenty_four_seconds.mp4"
# Non-square pixels: 160x120 decoded, shown 320x120.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=160x120:r=24:d=0.5" -vf setsar=2/1 \
  -c:v libx264 -preset veryslow -crf 35 -pix_fmt yuv420p "$testdata/wide_pixels.mp4"

ls -l "$testdata"
