#!/usr/bin/env bash
# Timed replay of a demo that keeps the glass busy, next to a floor run of the same length that
# draws only the background: the ratio shows what the game's own drawing and rules cost.
#   bench/timedemo.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
game="$build/bin/vexel-zuriz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# From the menu into an "Advanced" game, then hard drops with sideways moves and turns, over and
# over, for 1500 frames; fixtures keep rows clearing and sparks flying.
{
  echo "seed 7"
  echo "at 10 tap Enter"
  echo "at 20 tap Down"
  echo "at 70 tap Enter"
  for ((f = 130; f < 1500; f += 40)); do
    echo "at $f tap Up"
    if (( (f / 40) % 2 )); then echo "at $((f + 5)) tap Left"; else echo "at $((f + 5)) tap Right"; fi
    echo "at $((f + 10)) tap Space"
    if (( f % 400 == 130 )); then
      echo "at $((f + 30)) glass 1 11111.1111"
      echo "at $((f + 30)) glass 2 2222222.22"
    fi
  done
  echo "at 1500 quit"
} > "$work/demo.txt"

run() {
  "$game" --headless --user-dir "$work/user" --timedemo "$work/demo.txt" "$@"
}

echo "== timed replay (the whole game) =="
full=$(run)
echo "$full"
echo "== floor (background only, same frames) =="
floor=$(run --background-only)
echo "$floor"
fps() { sed -n 's/^fps //p' <<<"$1"; }
echo "== ratio =="
awk -v a="$(fps "$full")" -v b="$(fps "$floor")" 'BEGIN { printf "game %.1f fps, floor %.1f fps: the game runs at %.0f%% of the floor\n", a, b, 100 * a / b }'
