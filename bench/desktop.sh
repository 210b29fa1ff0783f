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
#              disturbs least); beside it the floor's (below) to one frame and exit, run right
#              before the game's, and the ratio of the pair
#   menu cores the process's CPU time, all threads, over 8 s on the untouched, focused main menu,
#              divided by 8 s (1 = one core busy)
#   peak RSS   VmHWM after the menu and about 30 s of an "Advanced" game played with keys; beside
#              it the floor's peak over its 300 frames, and the difference
#   audio      the RMS level of what reached the sound device (0 would mean silence)
# The floor is the bare OpenGL program every figure of memory and start-up is set against: an SDL2
# window of the same size with an OpenGL 3.3 core context, one shader and one texture, nothing of
# the game. Its source is kept outside this project, in the shared folder beside the checkout
# (../shared/floor/floor.c; VZ_FLOOR_SOURCE names another place). It is built as it is, with
#   cc -O2 floor.c $(pkg-config --cflags --libs sdl2 epoxy)
# and run as the game runs: the same display, LP_NUM_THREADS=0 (which the game itself chooses at
# this size), no audio. Without the source the floor's figures are left out.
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

floor_source=${VZ_FLOOR_SOURCE:-../shared/floor/floor.c}
floor=
if [ -f "$floor_source" ]; then
  floor="$work/floor"
  # shellcheck disable=SC2046  # pkg-config's flags are words
  cc -O2 "$floor_source" -o "$floor" $(pkg-config --cflags --libs sdl2 epoxy)
else
  echo "desktop.sh: no floor program at $floor_source; its figures are left out" >&2
fi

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
# The floor's peak resident memory in MB over its 300 frames, in the game's environment.
floor_peak() {
  LP_NUM_THREADS=0 SDL_AUDIODRIVER=dummy "$floor" &
  local pid=$! peak=0 now
  while kill -0 "$pid" 2>/dev/null; do
    now=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$pid/status" 2>/dev/null) || true
    [ -n "$now" ] && peak=$now
    sleep 0.1
  done
  wait "$pid" || true
  echo "$peak"
}

starts=() start_cpus=() cores=() peaks=() levels=()
floor_starts=() start_ratios=() floor_peaks=() peak_diffs=()
for ((run = 1; run <= runs; ++run)); do
  user="$work/user$run"
  fresh "$user"
  if [ -n "$floor" ]; then
    { time LP_NUM_THREADS=0 "$floor" 1 >/dev/null 2>&1; } 2> "$work/time"
    read -r floor_start _ < "$work/time"
  fi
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
  if [ -n "$floor" ]; then
    unset SDL_DISKAUDIOFILE
    fpeak=$(floor_peak)
    ratio=$(awk -v g="$start" -v f="$floor_start" 'BEGIN { printf "%.2f", g / f }')
    echo "run $run: floor start-up $floor_start s (game/floor $ratio), floor peak RSS $fpeak MB" \
      "(game - floor $((peak - fpeak)) MB)"
    floor_starts+=("$floor_start") start_ratios+=("$ratio") floor_peaks+=("$fpeak")
    peak_diffs+=("$((peak - fpeak))")
  fi
done
echo "median start-up to first frame and exit: $(printf '%s\n' "${starts[@]}" | median) s," \
  "$(printf '%s\n' "${start_cpus[@]}" | median) s of CPU"
echo "median menu CPU, focused and untouched: $(printf '%s\n' "${cores[@]}" | median) cores"
echo "median peak resident memory: $(printf '%s\n' "${peaks[@]}" | median) MB"
if [ -n "$floor" ]; then
  echo "median floor start-up to first frame and exit: $(printf '%s\n' "${floor_starts[@]}" | median) s;" \
    "game/floor, pair by pair: $(printf '%s\n' "${start_ratios[@]}" | median)"
  echo "median floor peak resident memory: $(printf '%s\n' "${floor_peaks[@]}" | median) MB;" \
    "game - floor, pair by pair: $(printf '%s\n' "${peak_diffs[@]}" | median) MB"
fi
echo "median audio RMS level: $(printf '%s\n' "${levels[@]}" | median)"
