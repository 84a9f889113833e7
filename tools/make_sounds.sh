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
# ogg NAME SRC.wav [GAIN_DB]: loudness-normalised, trimmed OGG in the output folder.
ogg() {
  local name="$1" src="$2" gain="${3:--1}"
  sx "$src" -r $rate -c 1 -C 3 "$out/$name.ogg" norm "$gain"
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
bar_drums() { # bar_drums OUT.wav BEAT: kick on 1 and 3, hi-hat on every half beat
  local b="$2"
  gen "$work/kick.wav" synth 0.16 sine 140:45 fade 0 0.16 0.12 pad 0 "$(awk "BEGIN{print $b-0.16}")"
  gen "$work/hat.wav" synth 0.04 whitenoise highpass 7000 fade 0 0.04 0.035 gain -14 pad 0 "$(awk "BEGIN{print $b/2-0.04}")"
  sx "$work/hat.wav" "$work/hat.wav" "$work/hat.wav" "$work/hat.wav" \
     "$work/hat.wav" "$work/hat.wav" "$work/hat.wav" "$work/hat.wav" "$work/hats.wav"
  gen "$work/rest.wav" trim 0 "$b"
  sx "$work/kick.wav" "$work/rest.wav" "$work/kick.wav" "$work/rest.wav" "$work/kicks.wav"
  sx -m "$work/kicks.wav" "$work/hats.wav" "$1"
}
song() { # song OUT.wav BEAT VOICE "CHORDS" "MELODY": four bars, a chord per bar, eight melody steps a bar
  local f="$1" beat="$2" voice="$3" chords="$4" melody="$5"
  local bars=() i=0
  read -r -a mel <<<"$melody"
  for c in $chords; do
    IFS=, read -r -a notes <<<"$c"
    chord "$work/c_$i.wav" "$(awk "BEGIN{print $beat*4}")" "$voice" "${notes[@]}"
    sx "$work/c_$i.wav" "$work/cf_$i.wav" fade 0.01 "$(awk "BEGIN{print $beat*4}")" 0.3 gain -8
    seq_notes "$work/m_$i.wav" "$(awk "BEGIN{print $beat/2}")" pluck "${mel[@]:$((i*8)):8}"
    bar_drums "$work/d_$i.wav" "$beat"
    sx -m "$work/cf_$i.wav" "$work/m_$i.wav" "$work/d_$i.wav" "$work/bar_$i.wav"
    bars+=("$work/bar_$i.wav"); i=$((i+1))
  done
  sx "${bars[@]}" "$f"
}
song "$work/counter.wav" 0.42 triangle "C3,E3,G3 A2,C3,E3 F2,A2,C3 G2,B2,D3" \
  "C5 E5 G5 E5 C6 G5 E5 G5 A4 C5 E5 C5 A5 E5 C5 E5 F4 A4 C5 A4 F5 C5 A4 C5 G4 B4 D5 B4 G5 D5 B4 D5"
ogg music_counter "$work/counter.wav" -6
song "$work/selected.wav" 0.36 square "D3,F#3,A3 B2,D3,F#3 G2,B2,D3 A2,C#3,E3" \
  "D5 - A5 F#5 D6 - A5 - B4 - F#5 D5 B5 - F#5 - G4 - D5 B4 G5 - D5 - A4 C#5 E5 A5 E5 C#5 A4 -"
ogg music_selected "$work/selected.wav" -6
song "$work/tutorial.wav" 0.6 sine "F3,A3,C4 D3,F3,A3 A#2,D3,F3 C3,E3,G3" \
  "A4 - C5 - F5 - C5 - F4 - A4 - D5 - A4 - D4 - F4 - A#4 - F4 - E4 - G4 - C5 - G4 -"
ogg music_tutorial "$work/tutorial.wav" -8

du -ch "$out"/*.ogg | tail -1
