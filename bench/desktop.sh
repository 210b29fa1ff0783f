#!/usr/bin/env bash
# The game as a player runs it on a desktop: a 704x528 window under Xvfb with a window manager
# (without one the window never gets the focus, and an unfocused game idles by design), sound and
# music on at full volume. SDL's `disk` audio driver stands in for the missing sound card: it takes
# the mix in real time, so the mixer and the music synthesizer work as they would on a speaker, and
# what they made is measured afterwards.
#   bench/desktop.sh [build-dir] [runs]     (default: build, 3)
# Each run prints, and the last lines give the medians of:
#   start-up   seconds from launch to the first frame drawn and a normal exit (--frames 1), and
#              the CPU time it took (user and system, all threads: the figure a busy machine
#              disturbs least)
#   menu cores the process's CPU time, all threads, over 8 s on the untouched, focused main menu,
#              divided by 8 s (1 = one core busy)
#   peak RSS   VmHWM after the menu and about 30 s of an "Advanced" game played with keys
#   audio      the RMS level of what reached the sound device (0 would mean silence)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
game="$(realpath "$build")/bin/vexel-zuriz"
secs=8
for tool in Xvfb openbox xdotool sox; do
  command -v "$tool" >/dev/null || { echo "desktop.sh: needs $tool (scripts/install-deps)" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export DISPLAY=:$((RANDOM % 400 + 100))
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
sleep 1

hz=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
key() { xdotool key --window "$1" "$2"; }

# fresh USER: a user folder with sound and music at full volume.
fresh() {
  rm -rf "$1"
  mkdir -p "$1"
  printf '[Settings]\nMusic volume=9\nSound volume=9\n' > "$1/config.ini"
}

export SDL_AUDIODRIVER=disk
TIMEFORMAT='%R %U %S'
starts=() start_cpus=() cores=() peaks=() levels=()
for ((run = 1; run <= runs; ++run)); do
  user="$work/user$run"
  fresh "$user"
  export SDL_DISKAUDIOFILE="$work/start.raw"
  { time "$game" --user-dir "$user" --frames 1 >/dev/null 2>&1; } 2> "$work/time"
  read -r start user_s sys_s < "$work/time"
  start_cpu=$(awk -v u="$user_s" -v s="$sys_s" 'BEGIN { printf "%.2f", u + s }')

  fresh "$user"
  export SDL_DISKAUDIOFILE="$work/audio.raw"
  "$game" --user-dir "$user" > "$work/stdout" 2>&1 &
  pid=$!
  pids+=("$pid")
  wid=$(timeout 20 xdotool search --sync --name "Zuriz" | head -1)
  xdotool windowactivate "$wid" 2>/dev/null || true
  xdotool windowfocus --sync "$wid"
  sleep 3  # the menu's first frames and the first theme
  a=$(cpu "$pid")
  sleep "$secs"
  b=$(cpu "$pid")
  core=$(awk -v a="$a" -v b="$b" -v s="$secs" -v hz="$hz" 'BEGIN { printf "%.3f", (b - a) / hz / s }')

  # An "Advanced" game: hard drops with turns and sideways moves, about 30 s.
  key "$wid" Return
  sleep 0.3
  key "$wid" Down
  sleep 0.8
  key "$wid" Return
  for ((i = 0; i < 50; ++i)); do
    key "$wid" Up
    if ((i % 2)); then key "$wid" Left; else key "$wid" Right; fi
    sleep 0.2
    key "$wid" space
    sleep 0.4
  done
  peak=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$work/audio.raw" -n stat 2>&1 |
    awk '/RMS +amplitude/ { print $3 }')
  echo "run $run: start-up $start s ($start_cpu s of CPU), menu $core cores, peak RSS $peak MB, audio RMS $level"
  starts+=("$start") start_cpus+=("$start_cpu") cores+=("$core") peaks+=("$peak") levels+=("$level")
done
echo "median start-up to first frame and exit: $(printf '%s\n' "${starts[@]}" | median) s," \
  "$(printf '%s\n' "${start_cpus[@]}" | median) s of CPU"
echo "median menu CPU, focused and untouched: $(printf '%s\n' "${cores[@]}" | median) cores"
echo "median peak resident memory: $(printf '%s\n' "${peaks[@]}" | median) MB"
echo "median audio RMS level: $(printf '%s\n' "${levels[@]}" | median)"
