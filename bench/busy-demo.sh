#!/usr/bin/env bash
# Prints the busy demo's key script: from the menu into an "Advanced" game, then hard drops with
# sideways moves and turns, over and over, for 1500 frames; fixtures keep rows clearing and sparks
# flying. bench/timedemo.sh times it on the desktop, bench/web.mjs in the browser beside it.
set -euo pipefail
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
