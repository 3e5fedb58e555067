#!/usr/bin/env bash
# The web panels' cost as a user meets it: time from start to the main window shown
# (three starts), unique memory of the whole process tree with the home tab shown,
# after every task tab has been shown once, shown but left alone for 75 s, and after
# 60 s hidden to the tray.
# Runs a temporary copy of the program folder (1,000 active tasks) on a virtual
# display with a window manager and a tray, with the web panels on (the default),
# then with [System] WebPanels=1.
# Usage: tools/measure_webpanels.sh build/CorvinaDesktop [screenshot-dir]
# Needs xvfb-run, openbox, stalonetray or trayer, xdotool, sqlite3, python3, bc (imagemagick
# for screenshots); run as root (unique memory reads /proc/<pid>/pagemap).
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"

if [ -z "${MEASURE_INNER:-}" ]; then
  src=$(readlink -f "${1:?program folder}")
  shots=${2:+$(mkdir -p "$2" && readlink -f "$2")}
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for panels in 0 1; do
    prepare_program "$src" "$work/prog$panels" "$panels"
    MEASURE_INNER=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$work" "$work/prog$panels" "$panels" "$shots"
  done
  exit 0
fi

work=$1 prog=$2 panels=$3 shots=${4:-}
[ "$panels" = 0 ] && label="web panels on" || label="web panels off"
start_desktop "$work/desktop$panels"

# Start to shown: the program's own start, no polling cost before the window maps.
start() {
  t0=$(date +%s.%N)
  LANG=${MEASURE_LANG:-zh_CN.UTF-8} "$prog/CorvinaDesktop" >/dev/null 2>&1 &
  pid=$!
  win=""
  for _ in $(seq 1 2000); do
    win=$(xdotool search --onlyvisible --name '青雀日程助手' 2>/dev/null | head -1 || true)
    [ -n "$win" ] && break
    sleep 0.005
  done
  t1=$(date +%s.%N)
}
times=""
for run in 1 2 3; do
  start
  times="$times $(echo "($t1 - $t0) * 1000 / 1" | bc)"
  sleep 3; stop_program "$pid"; sleep 1
done
echo "$label: start to main window shown (ms, three starts):$times"

# Memory: once more under the reaper, so helpers that outlive the web host are counted.
start_program "$prog/CorvinaDesktop"
wait_main_window 20 || { echo "$label: the main window never showed"; stop_program "$pid"; exit 1; }

sleep 15
win=$(main_window)
python3 "$tools_dir/proctree.py" memory "$pid" "$label, home tab shown"
[ -z "$shots" ] || import -window "$win" "$shots/panels$panels-tab1.png"
# the tab bar lies 35 px below the window's top; the task tabs after 首页 are about 72 px wide
for i in 2 3 4 5 6; do
  xdotool mousemove --window "$win" $((92 + (i - 2) * 72)) 48 click 1 || true
  sleep 4
  [ -z "$shots" ] || import -window "$win" "$shots/panels$panels-tab$i.png"
done
xdotool mousemove --window "$win" 30 48 click 1 || true
sleep 4
python3 "$tools_dir/proctree.py" memory "$pid" "$label, every task tab shown once, back on 首页"
# left alone with the window shown: the pointer off the program's pages, no key
xdotool mousemove 2 790
sleep 75
python3 "$tools_dir/proctree.py" memory "$pid" "$label, shown and left alone for 75 s"
[ -z "$shots" ] || import -window "$(main_window)" "$shots/panels$panels-alone.png"
xdotool mousemove --window "$(main_window)" 320 200
sleep 8
python3 "$tools_dir/proctree.py" memory "$pid" "$label, the pointer back on the window for 8 s"
win=$(main_window)
xdotool windowminimize "$win"
sleep 62
python3 "$tools_dir/proctree.py" memory "$pid" "$label, hidden to the tray for 60 s"
stop_program "$pid"
[ ! -e "$prog/shutdown-requested" ] || echo "$label: the shutdown script ran (marker only)"
