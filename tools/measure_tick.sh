#!/usr/bin/env bash
# Instructions the program's main process runs per second with the main window shown and
# idle, counted by callgrind: unlike CPU time on a virtual machine, the count does not
# change from run to run, so it shows what a change to the per-second work gains.
# The program runs from a temporary copy of the program folder with 1,000 active tasks,
# on a virtual display with a window manager and a tray, web panels on (the web host,
# a separate process, is not counted; WEBPANELS=1 turns them off).
# Usage: tools/measure_tick.sh build/CorvinaDesktop [seconds, default 30]
# Needs valgrind and what measure_idle.sh needs.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"

if [ -z "${MEASURE_INNER:-}" ]; then
  src=$(readlink -f "${1:?program folder}")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  prepare_program "$src" "$work/prog" "${WEBPANELS:-0}"
  MEASURE_INNER=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$work" "${2:-30}"
  exit 0
fi

work=$1 secs=$2
start_desktop "$work/desktop"
out=$work/callgrind.out
valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" "$work/prog/CorvinaDesktop" >/dev/null 2>&1 &
vpid=$!
wait_main_window 120 || { echo "the main window never showed"; kill "$vpid"; exit 1; }
sleep 40 # start-up settles (slowly, under valgrind)
callgrind_control -i on "$vpid" >/dev/null
sleep "$secs"
callgrind_control -i off "$vpid" >/dev/null
callgrind_control -d "$vpid" >/dev/null
sleep 2
kill -TERM "$vpid" 2>/dev/null || true
wait "$vpid" 2>/dev/null || true
total=$(callgrind_annotate "$out".1 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
echo "main process, window shown: $total instructions in $secs s = $((total / secs)) per second"
# the main parts of that second's work, inclusive
callgrind_annotate --inclusive=yes --auto=no "$out".1 2>/dev/null \
  | grep -E "TMainForm::(SecondTick|CheckTimerTimer|Timer1Timer)\(\)|QWidgetRepaintManager::paintAndFlush\(\)" \
  | sed -E 's/ \[.*//; s/^ *//; s/  [^ ]*\.(cpp|h):/  /; s/  \?\?\?:/  /' | awk '!seen[$3]++'
