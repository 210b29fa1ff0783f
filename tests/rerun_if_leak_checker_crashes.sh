#!/usr/bin/env bash
# Runs one test program of the sanitizer build: `rerun_if_leak_checker_crashes.sh PROGRAM ARGS...`.
#
# At exit LeakSanitizer stops every thread from a tracer of its own and scans memory for leaks.
# Now and then that tracer itself crashes ("Tracer caught signal 11"), after the program has run
# and passed (CI saw it once, after an OpenGL test), or in a game the test runs, which then exits
# with 1 (about one run in two hundred under load; the game's output is in the test's log when it
# does not end well, tests/GameProcess.cpp). That is a fault of the checker, not of the game, and
# says nothing about leaks: such a run is repeated once. Every other outcome, a real leak report
# included, is the program's own and stands.
set -uo pipefail

# Mesa's shader cache writes from a thread of its own, which may still be at work when the program
# ends: the tracer crashed about a quarter as often without it (in 24 runs of the end-to-end tests,
# 1 against 4 to 8).
export MESA_SHADER_CACHE_DISABLE=true

out=$(mktemp)
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  "$@" >"$out" 2>&1
  status=$?
  cat "$out"
  if ((status != 0 && attempt == 1)) && grep -q '^Tracer caught signal' "$out" &&
    grep -q 'LeakSanitizer has encountered a fatal error' "$out"; then
    echo "== LeakSanitizer's tracer crashed after the program ended; running it once more =="
    continue
  fi
  exit "$status"
done
