#!/bin/sh
# Makes the pages' sound files with sox: short tones, arpeggios and chords, mono 16-bit at
# 22050 Hz, each well under 100 KiB. Run it from anywhere; it rewrites the .wav files beside it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fmt="-r 22050 -b 16 -c 1"

# note OUT DELAY LENGTH WAVE PITCH [GAIN]: one note, delayed, with a quick attack and a fade out.
note() {
  sox -n $fmt "$work/$1.wav" synth "$3" "$4" "$5" fade q 0.005 "$3" "$(awk "BEGIN { print $3 * 0.8 }")" \
    gain "${6:--6}" pad "$2" 0
}

# mix OUT NOTE...: the notes sounded together, normalised a little below full scale.
mix() {
  out=$1
  shift
  if [ $# -eq 1 ]; then
    sox "$work/$1.wav" $fmt "$here/$out" gain -n -3
  else
    files=""
    for n in "$@"; do files="$files $work/$n.wav"; done
    sox -m $files $fmt "$here/$out" gain -n -3
  fi
}

# Classic: two rising notes.
note a 0 0.25 sine E5; note b 0.12 0.45 sine A5
mix complete.wav a b
# Vandu: a bright major arpeggio with a held top.
note a 0 0.5 triangle C5; note b 0.08 0.5 triangle E5; note c 0.16 0.5 triangle G5; note d 0.24 0.7 sine C6
mix complete-nuvex.wav a b c d
# Pop: one short bubble.
note a 0 0.09 sine 620; note b 0.03 0.12 sine 980 -10
mix complete-pop.wav a b
# Kalimba: plucked fifths.
note a 0 0.6 pluck D5; note b 0.1 0.6 pluck A5; note c 0.2 0.8 pluck D6
mix complete-kalimba.wav a b c
# Snap: a click with a high tick.
note a 0 0.04 square 1800 -14; note b 0.02 0.08 sine 2600
mix complete-snap.wav a b
# Cascade: four falling notes.
note a 0 0.3 sine G6; note b 0.08 0.3 sine E6; note c 0.16 0.3 sine C6; note d 0.24 0.5 sine G5
mix complete-cascade.wav a b c d
# Glide: a rising sweep.
note a 0 0.45 sine 440-1320
mix complete-glide.wav a
# Harp: a plucked rising chord.
note a 0 0.9 pluck C4; note b 0.05 0.9 pluck G4; note c 0.1 0.9 pluck C5; note d 0.15 0.9 pluck E5; note e 0.2 1.0 pluck G5
mix complete-harp.wav a b c d e
# Droplet: a quick falling blip and its echo.
note a 0 0.12 sine 1600-700; note b 0.16 0.12 sine 1400-650 -14
mix complete-droplet.wav a b
# Music box: high plucks in a small tune.
note a 0 0.4 pluck E6; note b 0.15 0.4 pluck G6; note c 0.3 0.4 pluck C7; note d 0.45 0.6 pluck B6
mix complete-music-box.wav a b c d
# Sparkle: a shimmer of high sines.
note a 0 0.2 sine C7 -10; note b 0.05 0.2 sine E7 -10; note c 0.1 0.2 sine G7 -10; note d 0.15 0.35 sine C8 -12
mix complete-sparkle.wav a b c d
# Failed: two falling low notes.
note a 0 0.25 triangle E4; note b 0.18 0.45 triangle C4
mix failed.wav a b
# Queue finished: a full major chord after a lead-in.
note a 0 0.2 sine G4; note b 0.15 0.8 sine C5; note c 0.15 0.8 sine E5; note d 0.15 0.8 sine G5
mix queue.wav a b c d
