#!/usr/bin/env bash
# Timed replays next to floor runs of the same length that draw only the background: the ratio
# shows what the game's own drawing and rules cost.
#   bench/timedemo.sh [build-dir] [pairs]     (default: build, 3)
# 1. A demo that keeps the glass busy (rows clearing, sparks flying), once.
# 2. A nearly full glass (14 rows, "Advanced", the figure moving) at medium and at high brick
#    quality, each run paired with a floor run, game and floor alternating, `pairs` times; the
#    median of the pairs' ratios of median frame times is the figure to compare.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pairs=${2:-3}
game="$build/bin/vexel-zuriz"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bench/busy-demo.sh >"$work/demo.txt"

# An "Advanced" game whose glass is kept 14 rows high (every row one hole short of full, seven
# textures mixed, the rows above emptied), the falling figure put back at the top before it can
# land, turned and moved sideways.
{
  echo "seed 7"
  echo "at 10 tap Enter"
  echo "at 20 tap Down"
  echo "at 70 tap Enter"
  for ((f = 80; f < 1200; f += 100)); do
    for ((row = 1; row <= 20; ++row)); do
      line=""
      for ((col = 0; col < 10; ++col)); do
        if (( row > 14 || col == (row * 3) % 10 )); then line+="."; else line+=$(( (row + col) % 7 + 1 )); fi
      done
      echo "at $f glass $row $line"
    done
  done
  for ((f = 81, kind = 0; f < 1200; f += 25, ++kind)); do echo "at $f current $(( kind % 7 + 1 )) 1"; done
  for ((f = 85; f < 1200; f += 30)); do
    echo "at $f tap Up"
    if (( (f / 30) % 2 )); then echo "at $((f + 10)) tap Left"; else echo "at $((f + 10)) tap Right"; fi
  done
  echo "at 1200 quit"
} > "$work/glass.txt"

# run SCRIPT QUALITY [options...]: one time demo with the brick quality (2 medium, 3 high).
run() {
  local script=$1 quality=$2
  shift 2
  rm -rf "$work/user"
  mkdir -p "$work/user"
  printf '[Settings]\nBrick Quality=%s\n' "$quality" > "$work/user/config.ini"
  "$game" --headless --user-dir "$work/user" --timedemo "$script" "$@"
}
value() { sed -n "s/^$1 //p" <<<"$2" | sed 's/ ms$//'; }

echo "== timed replay (the whole game) =="
full=$(run "$work/demo.txt" 2)
echo "$full"
echo "== floor (background only, same frames) =="
floor=$(run "$work/demo.txt" 2 --background-only)
echo "$floor"
echo "== ratio =="
awk -v a="$(value fps "$full")" -v b="$(value fps "$floor")" 'BEGIN { printf "game %.1f fps, floor %.1f fps: the game runs at %.0f%% of the floor\n", a, b, 100 * a / b }'

for quality in 2 3; do
  name=$([ "$quality" = 2 ] && echo medium || echo high)
  echo "== nearly full glass, $name bricks: median frame, game / floor, $pairs pairs =="
  ratios=()
  for ((i = 1; i <= pairs; ++i)); do
    g=$(run "$work/glass.txt" "$quality")
    f=$(run "$work/glass.txt" "$quality" --background-only)
    gm=$(value "frame median" "$g")
    fm=$(value "frame median" "$f")
    r=$(awk -v a="$gm" -v b="$fm" 'BEGIN { printf "%.2f", a / b }')
    ratios+=("$r")
    echo "pair $i: game $gm ms ($(value "draws per frame" "$g") draws, $(value "state changes per frame" "$g") state changes a frame), floor $fm ms: $r x"
  done
  median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  echo "median ratio, $name bricks: $median x"
done
