#!/usr/bin/env bash
# Makes every sound cue of assets/audio.json as small mono OGG files in assets/sounds/.
# Run by hand when a cue changes, then commit the files; the build never runs this.
# Needs: apt-get install -y --no-install-recommends sox libsox-fmt-all espeak-ng
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/assets/sounds}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

rate=44100
# Deterministic noise, so re-running the script gives the same files.
sx() { sox -R "$@"; }
genc() { local c="$1"; shift; sx -r $rate -c "$c" -n -b 16 -c 1 "$@"; }  # genc CHANNELS OUT.wav EFFECTS...
gen() { genc 1 "$@"; }
chord() { # chord OUT.wav SECONDS VOICE NOTE... (VOICE: pluck, sine, triangle, square, sawtooth)
  local f="$1" len="$2" voice="$3"; shift 3
  local args=() n=$#
  for note in "$@"; do args+=("$voice" "$note"); done
  genc "$n" "$f" synth "$len" "${args[@]}" norm -3
}
# ogg NAME SRC.wav [PEAK_DB]: peak-normalised OGG in the output folder. Cues peak at -3 dBFS (the
# encoder overshoots a peak at -1 into clipping), music lower.
ogg() {
  local name="$1" src="$2" peak="${3:--3}"
  sx "$src" "$work/norm.wav" norm "$peak"
  sx "$work/norm.wav" -r $rate -c 1 -C 3 "$out/$name.ogg"
}
say() { # say OUT.wav TEXT [PITCH] [SPEED] [VOICE]
  espeak-ng -v "${5:-es}" -p "${3:-50}" -s "${4:-150}" -w "$work/say_raw.wav" "$2"
  sx "$work/say_raw.wav" -r $rate -c 1 -b 16 "$1" silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
}
seq_notes() { # seq_notes OUT.wav STEP VOICE NOTE... ("-" is a rest)
  local f="$1" step="$2" voice="$3"; shift 3
  local parts=() i=0
  for note in "$@"; do
    local p="$work/seq_$i.wav"
    if [ "$note" = "-" ]; then gen "$p" trim 0 "$step"
    else gen "$p" synth "$step" "$voice" "$note" fade 0 "$step" "$(awk "BEGIN{print $step*0.6}")"; fi
    parts+=("$p"); i=$((i+1))
  done
  sx "${parts[@]}" "$f"
}

# ---- single cues -------------------------------------------------------------------------------
# Start: a referee's trill and a bright rising chime, over before the first tick (2 s).
genc 2 "$work/trill.wav" synth 0.7 sine 2700 sine 2900 tremolo 28 90 fade 0.02 0.7 0.15
seq_notes "$work/rise.wav" 0.12 pluck C5 E5 G5 C6
chord "$work/rise_top.wav" 0.5 pluck C6 E6 G6
sx "$work/rise.wav" "$work/rise_top.wav" "$work/rise_all.wav"
sx -m "$work/trill.wav" "$work/rise_all.wav" "$work/starttimer.wav"
ogg starttimer "$work/starttimer.wav"

# End: a game-show buzzer, loud and unmistakable across a table.
chord "$work/buzz.wav" 1.4 sawtooth A2 C3 E3 A3
sx "$work/buzz.wav" "$work/endtimer.wav" tremolo 9 40 lowpass 2500 fade 0.01 1.4 0.25
ogg endtimer "$work/endtimer.wav" -0.5

# Tick: a short wood-block knock (the countdown plays it quietly every second).
genc 2 "$work/knock.wav" synth 0.09 sine 1250 sine 1870 fade 0 0.09 0.085 gain -3
ogg feedbacknew "$work/knock.wav"

# Pong: a round ball bounce.
gen "$work/pong.wav" synth 0.35 sine 520:440 fade 0.002 0.35 0.33
ogg pong "$work/pong.wav"

# Found: a two-note success chime.
seq_notes "$work/found1.wav" 0.14 pluck E6 B6
chord "$work/found2.wav" 0.5 pluck E6 G#6 B6
sx "$work/found1.wav" "$work/found2.wav" "$work/found.wav"
ogg found "$work/found.wav"

# Button: a small pop.
gen "$work/pop.wav" synth 0.08 sine 500:1300 fade 0 0.08 0.06
ogg posButton "$work/pop.wav"

# ---- Ambientales: short crowd moments (cheering, clapping, a shout) -----------------------------
crowd() { # crowd OUT.wav SECONDS: a swelling crowd roar
  gen "$1" synth "$2" pinknoise band 900 1200 tremolo 6 25 fade q 0.4 "$2" 0.8
}
claps() { # claps OUT.wav COUNT: a bunch of hand claps
  local parts=() i
  for i in $(seq 1 "$2"); do
    local gap; gap=$(awk -v s="$i" 'BEGIN{srand(s); print 0.08 + rand()*0.12}')
    gen "$work/clap_$i.wav" synth 0.03 whitenoise band 1800 1500 fade 0 0.03 0.028 pad 0 "$gap"
    parts+=("$work/clap_$i.wav")
  done
  sx "${parts[@]}" "$1"
}
shout_mix() { # shout_mix OUT.wav TEXT PITCH: a voice over a crowd
  say "$work/shout.wav" "$2" "$3" 175
  local len; len=$(soxi -D "$work/shout.wav")
  crowd "$work/shout_crowd.wav" "$(awk "BEGIN{print $len+1.2}")"
  sx -m -v 0.5 "$work/shout_crowd.wav" -v 1.0 "$work/shout.wav" "$1"
}
crowd "$work/amb1.wav" 2.2;                      ogg Ambientales_1 "$work/amb1.wav" -4
claps "$work/claps.wav" 14; crowd "$work/amb2c.wav" 2.0
sx -m -v 0.8 "$work/claps.wav" -v 0.5 "$work/amb2c.wav" "$work/amb2.wav"; ogg Ambientales_2 "$work/amb2.wav" -3
shout_mix "$work/amb3.wav" "¡Vamos, vamos!" 70;  ogg Ambientales_3 "$work/amb3.wav" -2
shout_mix "$work/amb4.wav" "¡Dale, rápido!" 45;  ogg Ambientales_4 "$work/amb4.wav" -2
shout_mix "$work/amb5.wav" "¡Uuuh!" 80;          ogg Ambientales_5 "$work/amb5.wav" -3

# ---- dice1..dice6: a rattle on the table, then the number spoken in Spanish ---------------------
rattle() { # rattle OUT.wav SEED: a handful of wooden knocks that slow down
  local parts=() i
  for i in $(seq 1 7); do
    local f gap; f=$(awk -v s="$2$i" 'BEGIN{srand(s); print 700 + int(rand()*900)}')
    gap=$(awk -v i="$i" -v s="$2$i" 'BEGIN{srand(s); print 0.02 + i*0.012 + rand()*0.03}')
    gen "$work/r_$i.wav" synth 0.04 sine "$f" synth 0.04 brownnoise mix fade 0 0.04 0.035 gain "-$((i))" pad 0 "$gap"
    parts+=("$work/r_$i.wav")
  done
  sx "${parts[@]}" "$1"
}
names=(uno dos tres cuatro cinco seis)
for face in 1 2 3 4 5 6; do
  for take in 1 2; do
    rattle "$work/rattle.wav" "$face$take"
    if [ "$take" = 1 ]; then say "$work/num.wav" "¡${names[$((face-1))]}!" 55 150
    else say "$work/num.wav" "¡${names[$((face-1))]}!" 35 135 es-419; fi
    sx "$work/rattle.wav" "$work/num.wav" "$work/dice.wav" pad 0 0.05
    ogg "dice${face}_${take}" "$work/dice.wav"
  done
done

# ---- music sets (looped): counter (after a countdown), selected (challenge chosen), tutorial ----
# Each is a whole tune of 24 to 32 bars (about a minute) in sections that ends where it began: the
# mixer loops it sample for sample, so a two-minute countdown hears it twice through without a seam.
# Notes are semitones from A4 (sox's %N).
bar_drums() { # bar_drums OUT.wav BEAT FILL: kick on 1 and 3, hi-hat on every half beat, a snare roll as fill
  local b="$2" fill="$3"
  gen "$work/kick.wav" synth 0.16 sine 140:45 fade 0 0.16 0.12 pad 0 "$(awk "BEGIN{print $b-0.16}")"
  gen "$work/hat.wav" synth 0.04 whitenoise highpass 7000 fade 0 0.04 0.035 gain -14 pad 0 "$(awk "BEGIN{print $b/2-0.04}")"
  sx "$work/hat.wav" "$work/hat.wav" "$work/hat.wav" "$work/hat.wav" \
     "$work/hat.wav" "$work/hat.wav" "$work/hat.wav" "$work/hat.wav" "$work/hats.wav"
  gen "$work/rest.wav" trim 0 "$b"
  sx "$work/kick.wav" "$work/rest.wav" "$work/kick.wav" "$work/rest.wav" "$work/kicks.wav"
  if [ "$fill" = 1 ]; then
    gen "$work/snare.wav" synth 0.08 whitenoise band 1800 1200 fade 0 0.08 0.07 gain -6 pad 0 "$(awk "BEGIN{print $b/4-0.08}")"
    gen "$work/snare_rest.wav" trim 0 "$(awk "BEGIN{print $b*3}")"
    sx "$work/snare_rest.wav" "$work/snare.wav" "$work/snare.wav" "$work/snare.wav" "$work/snare.wav" "$work/snares.wav"
    sx -m "$work/kicks.wav" "$work/hats.wav" "$work/snares.wav" "$1"
  else
    sx -m "$work/kicks.wav" "$work/hats.wav" "$1"
  fi
}
# Melody patterns over a bar's chord: 1 root, 2 ninth, 3 third, 5 fifth, 6 sixth, 8 octave, - rest.
declare -A PATTERN=(
  [a]="1 3 5 3 8 5 3 5" [b]="8 - 5 3 1 - 3 -" [c]="5 5 3 1 3 5 8 -" [d]="3 5 8 5 3 1 - -"
  [e]="8 6 5 3 5 6 8 -" [f]="1 - 1 3 5 - 3 2" [g]="5 - 8 - 6 - 5 -" [h]="3 2 1 - 1 - - -"
)
tune() { # tune OUT.wav BEAT PAD_VOICE LEAD_VOICE SECTION...: a SECTION is four ROOT[m]:PATTERN bars
  local f="$1" beat="$2" padv="$3" leadv="$4"; shift 4
  local bars=() i=0 bar_len step
  bar_len=$(awk "BEGIN{print $beat*4}"); step=$(awk "BEGIN{print $beat/2}")
  for section in "$@"; do
    local k=0
    for cell in $section; do
      local chord="${cell%%:*}" pat="${cell##*:}" root minor=0
      [[ "$chord" == *m ]] && minor=1
      root="${chord%m}"
      local third=$((root + 4 - minor)) fifth=$((root + 7))
      genc 3 "$work/c_$i.wav" synth "$bar_len" "$padv" "%$((root - 12))" "$padv" "%$((third - 12))" \
        "$padv" "%$((fifth - 12))" fade 0.01 "$bar_len" 0.3 norm -3 gain -9
      local notes=()
      for p in ${PATTERN[$pat]}; do
        case "$p" in
          -) notes+=("-") ;; 1) notes+=("%$((root + 12))") ;; 2) notes+=("%$((root + 14))") ;;
          3) notes+=("%$((third + 12))") ;; 5) notes+=("%$((fifth + 12))") ;; 6) notes+=("%$((root + 21))") ;;
          8) notes+=("%$((root + 24))") ;;
        esac
      done
      seq_notes "$work/m_$i.wav" "$step" "$leadv" "${notes[@]}"
      bar_drums "$work/d_$i.wav" "$beat" "$([ $k = 3 ] && echo 1 || echo 0)"
      sx -m "$work/c_$i.wav" "$work/m_$i.wav" "$work/d_$i.wav" "$work/bar_$i.wav"
      bars+=("$work/bar_$i.wav"); i=$((i + 1)); k=$((k + 1))
    done
  done
  sx "${bars[@]}" "$f"
}
# C major: C=-9, Am=-12m, F=-4, G=-2, Dm=-7m, Em=-5m
A="-9:a -12m:b -4:c -2:d"; A2="-9:e -12m:f -4:a -2:h"; B="-4:g -2:c -9:e -12m:b"; B2="-7m:a -2:d -5m:f -12m:h"
C="-4:e -5m:g -7m:c -2:d"
tune "$work/counter.wav" 0.42 triangle pluck "$A" "$A2" "$B" "$B2" "$A" "$A2" "$C" "$A2"
ogg music_counter "$work/counter.wav" -6
# D major, brighter and quicker: D=-7, Bm=-10m, G=-2, A=0, Em=-5m, F#m=-3m
A="-7:c -10m:a -2:e 0:d"; A2="-7:a -10m:g -2:b 0:h"; B="-2:e 0:f -3m:c -10m:d"; B2="-5m:g 0:a -3m:e -10m:h"
C="-2:c -3m:b -5m:a 0:d"
tune "$work/selected.wav" 0.36 square pluck "$A" "$A2" "$B" "$B2" "$A" "$A2" "$C" "$A2"
ogg music_selected "$work/selected.wav" -6
# F major, calm: F=-4, Dm=-7m, Bb=1, C=3, Gm=-2m, Am=0m
A="-4:g -7m:b 1:g 3:h"; A2="-4:b -7m:g 1:f 3:h"; B="1:g 3:b -4:g -7m:h"; B2="-2m:g 3:f 0m:b -7m:h"
tune "$work/tutorial.wav" 0.6 sine sine "$A" "$A2" "$B" "$B2" "$A" "$A2"
ogg music_tutorial "$work/tutorial.wav" -8

du -ch "$out"/*.ogg | tail -1
