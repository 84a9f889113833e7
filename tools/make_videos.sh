#!/usr/bin/env bash
# Makes the packaged challenge and instruction clips (assets/videos/) and the tiny test clips
# (tests/platform/video/data/). Run by hand after changing it; the outputs are committed.
# Needs ffmpeg: apt-get install -y --no-install-recommends ffmpeg
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
out="$root/assets/videos"
testdata="$root/tests/platform/video/data"
# Instruction clips carry their own names: the cache keeps only the part after the last "%2F",
# so instructions%2Fsilaba.mp4 would share a cached file with challenges%2Fsilaba.mp4.
mkdir -p "$out/challenges" "$out/instructions" "$testdata"

# clip FILE TITLE SUBTITLE BACKGROUND BOX_COLOUR TONE_HZ SECONDS
clip() {
  local file=$1 title=$2 subtitle=$3 bg=$4 box=$5 tone=$6 secs=$7
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "color=c=${bg}:s=320x240:r=24:d=${secs}" \
    -f lavfi -i "sine=frequency=${tone}:sample_rate=22050:duration=${secs}" \
    -filter_complex "[0:v]drawbox=x='(iw-60)*(0.5+0.5*sin(2*PI*t/${secs}))':y=170:w=60:h=40:color=${box}:t=fill,\
drawtext=fontfile=${font}:text='${title}':fontcolor=white:fontsize=34:x=(w-text_w)/2:y=60:borderw=2:bordercolor=black,\
drawtext=fontfile=${font}:text='${subtitle}':fontcolor=white:fontsize=16:x=(w-text_w)/2:y=115,\
drawtext=fontfile=${font}:text='%{eif\:t+1\:d}':fontcolor=${box}:fontsize=20:x=w-30:y=10[v];\
[1:a]volume='0.3*(1-mod(t,1))':eval=frame[a]" \
    -map "[v]" -map "[a]" \
    -c:v libx264 -profile:v baseline -preset veryslow -crf 32 -pix_fmt yuv420p -g 48 \
    -c:a aac -b:a 32k -ac 1 -movflags +faststart -shortest "$file"
}

clip "$out/challenges/situacion.mp4" "Situación" "Actúa la situación" "0x1f5fa8" "0xffd23f" 440 4
clip "$out/challenges/silaba.mp4" "Sílaba" "Palabras con la sílaba" "0x2e8b57" "0xff6f59" 523 4
clip "$out/challenges/categoria.mp4" "Categoría" "Nombra cosas de la categoría" "0x8e44ad" "0x7fdbff" 587 4
clip "$out/challenges/unatras.mp4" "Una atrás" "Di la palabra anterior" "0xc0392b" "0xf1c40f" 659 4

clip "$out/instructions/como-jugar.mp4" "Cómo jugar" "Escanea la caja y juega" "0x34495e" "0x2ecc71" 392 5
clip "$out/instructions/instrucciones-situacion.mp4" "Situación" "Instrucciones del juego" "0x1f5fa8" "0xffffff" 440 5
clip "$out/instructions/instrucciones-silaba.mp4" "Sílaba" "Instrucciones del juego" "0x2e8b57" "0xffffff" 523 5
clip "$out/instructions/instrucciones-categoria.mp4" "Categoría" "Instrucciones del juego" "0x8e44ad" "0xffffff" 587 5
clip "$out/instructions/instrucciones-unatras.mp4" "Una atrás" "Instrucciones del juego" "0xc0392b" "0xffffff" 659 5

# Test clips: a one-second clip and a video of a single frame.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=160x120:r=24:d=1" \
  -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=1" \
  -c:v libx264 -preset veryslow -crf 35 -pix_fmt yuv420p -c:a aac -b:a 24k -ac 1 -shortest \
  "$testdata/one_second.mp4"
ffmpeg -hide_banner -loglevel error -y -f lavfi -i "testsrc=s=160x120:r=24" -frames:v 1 \
  -c:v libx264 -pix_fmt yuv420p "$testdata/one_frame.mp4"

ls -l "$out"/challenges "$out"/instructions "$testdata"
