#!/usr/bin/env bash
# Idle cost of the program as a user runs it: a temporary copy of the program folder
# with 1,000 active tasks on a virtual display with a window manager and a tray,
# first with the web panels on (the default), then with [System] WebPanels=1.
# For each: CPU, wake-ups and unique memory of the whole process tree over SECONDS
# with the main window shown (after start-up has settled), then hidden to the tray.
# Usage: tools/measure_idle.sh build/CorvinaDesktop [seconds, default 60]
# MEASURE_SETTLE: seconds from the main window showing to the first measurement (60).
# After both, the same minute of tools/idle_floor (a bare Qt window whose status bar changes
# each second; IDLE_FLOOR=path, else build/tools/idle_floor) gives what Qt itself costs here.
# Needs xvfb-run, openbox, stalonetray or trayer, xdotool, sqlite3, python3; run as root
# (unique memory reads page frame numbers from /proc/<pid>/pagemap).
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"

if [ -z "${MEASURE_INNER:-}" ]; then
  src=$(readlink -f "${1:?program folder}")
  secs=${2:-60}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for panels in 0 1; do
    prepare_program "$src" "$work/prog$panels" "$panels"
    MEASURE_INNER=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$work" "$work/prog$panels" "$secs" "$panels"
  done
  # the reference: a bare Qt window doing only the shown second's duty, same desktop
  floor=${IDLE_FLOOR:-$(dirname "$src")/tools/idle_floor}
  if [ -x "$floor" ]; then
    MEASURE_INNER=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$work" "$floor" "$secs" floor
  else
    echo "reference: $floor not built (ninja -C build idle_floor), no reference figure"
  fi
  exit 0
fi

work=$1 prog=$2 secs=$3 panels=$4
if [ "$panels" = floor ]; then
  start_desktop "$work/desktopfloor"
  "$prog" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --name '^idle floor$' >/dev/null 2>&1 && break
    sleep 0.1
  done
  sleep 10
  python3 "$tools_dir/proctree.py" idle "$pid" "$secs" "reference, a bare Qt window with a one-second status bar"
  kill -TERM "$pid"
  exit 0
fi
[ "$panels" = 0 ] && label="web panels on" || label="web panels off"
start_desktop "$work/desktop$panels"
start_program "$prog/CorvinaDesktop"
wait_main_window 20 || { echo "$label: the main window never showed"; stop_program "$pid"; exit 1; }
# Start-up settles: the pages load, or fall back to the local ones once the vendor's fail,
# and the engine's renderer does its own work about a minute after loading. 20 s caught
# some of that in the shown minute (1.1 % against 0.37 % after 60 s, same build).
sleep "${MEASURE_SETTLE:-60}"
python3 "$tools_dir/proctree.py" idle "$pid" "$secs" "$label, window shown"

win=$(main_window)
xdotool windowminimize "$win"
sleep 2
[ -z "$(main_window)" ] || echo "$label: the window did not hide to the tray"
python3 "$tools_dir/proctree.py" idle "$pid" "$secs" "$label, hidden to the tray, first $secs s"
python3 "$tools_dir/proctree.py" memory "$pid" "$label, hidden to the tray for $((secs + 2)) s"
if [ "$panels" = 0 ]; then
  # later minutes: whatever the hiding left to do after the first one
  python3 "$tools_dir/proctree.py" idle "$pid" "$secs" "$label, hidden to the tray, next $secs s"
  python3 "$tools_dir/proctree.py" idle "$pid" "$secs" "$label, hidden to the tray, third $secs s"
fi
stop_program "$pid"
[ ! -e "$prog/shutdown-requested" ] || echo "$label: the shutdown script ran (marker only)"
