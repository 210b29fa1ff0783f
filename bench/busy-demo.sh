#!/usr/bin/env bash
# Prints the busy demo's key script: from the menu into an "Advanced" game, then for 1500 frames a
# hard drop every 40 frames, each figure turned and slid to another column (from four to the left
# to four to the right), so that the figures spread over the glass. Every 160 frames fixtures fill
# the bottom four rows and lay six rows with a hole each above them: the next figure to land clears
# four rows with their sparks, and the glass stays about half full without ever topping out (a
# stack in the middle columns would end the game halfway through, leaving the high-score page to
# time). bench/timedemo.sh times it on the desktop, bench/web.mjs in the browser beside it.
set -euo pipefail
echo "seed 7"
echo "at 10 tap Enter"
echo "at 20 tap Down"
echo "at 70 tap Enter"
slides=(-4 -2 0 2 4 -3 -1 1 3)
for ((f = 130, i = 0; f < 1500; f += 40, ++i)); do
  echo "at $f tap Up"
  slide=${slides[i % ${#slides[@]}]}
  key=Right
  if ((slide < 0)); then key=Left slide=$((-slide)); fi
  for ((k = 0; k < slide; ++k)); do echo "at $((f + 3 + 3 * k)) tap $key"; done
  echo "at $((f + 20)) tap Space"
  if ((f % 160 == 130)); then
    for row in 1 2 3 4; do echo "at $((f + 30)) glass $row $(printf '%010d' 0 | tr 0 $row)"; done
    for row in 5 6 7 8 9 10; do
      full=$(printf '%010d' 0 | tr 0 $((row % 8 + 1)))
      hole=$(((row * 3 + i) % 10))
      echo "at $((f + 30)) glass $row ${full:0:hole}.${full:hole+1}"
    done
  fi
done
echo "at 1500 quit"
