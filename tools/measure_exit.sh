#!/usr/bin/env bash
# The program's end as a user sees it with the web panels on: time from SIGTERM (what a
# session's end or `kill` sends) to the program's process gone, and to its last helper
# (the web host and the engine's processes) gone; and whether it complained on the way out.
# Five runs of a temporary copy of the program folder on a virtual display, each after
# 20 s running (the home tab's panels loaded in the web host).
# Usage: tools/measure_exit.sh build/CorvinaDesktop
# Needs xvfb-run, sqlite3, python3, bc.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"

if [ -z "${MEASURE_INNER:-}" ]; then
  src=$(readlink -f "${1:?program folder}")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  prepare_program "$src" "$work/prog" 0
  MEASURE_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$work" "$work/prog"
  exit 0
fi

work=$1 prog=$2
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
now_ms() { echo "$(date +%s%N) / 1000000" | bc; }
for run in 1 2 3 4 5; do
  export MEASURE_LOG=$work/log$run
  start_program "$prog/CorvinaDesktop"
  sleep 20
  host=$(pgrep -P "$pid" -f -- '--web-host' || true)
  reaper=$PROCTREE_REAPER
  t0=$(now_ms)
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null && [ "$(ps -o stat= -p "$pid" | cut -c1)" != Z ]; do sleep 0.01; done
  t1=$(now_ms)
  while kill -0 "$reaper" 2>/dev/null; do sleep 0.01; done
  t2=$(now_ms)
  unset PROCTREE_REAPER
  warned=$(grep -c 'Destroyed while process' "$MEASURE_LOG" || true)
  [ -n "$host" ] && state=running || state="not running"
  echo "run $run: web host $state; SIGTERM to program gone $((t1 - t0)) ms," \
       "to every helper gone $((t2 - t0)) ms; 'QProcess: Destroyed…' printed $warned time(s)"
done
