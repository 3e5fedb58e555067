#!/usr/bin/env bash
# Measures what each unanswered reminder window costs: N alarms of different tasks fall
# due one second apart in a copy of the program folder (shutdown script replaced by one
# that only leaves a marker) under its own X server and window manager; prints the
# resident memory of the program and its web engine processes before the first and
# after the last window, and the cost per extra window read from the program itself
# between the first window and the last. Nothing of the user's is touched.
# Usage: tools/measure_alert_windows.sh build/CorvinaDesktop [N=20]
# Needs xvfb-run, openbox, sqlite3 and wmctrl.
set -euo pipefail
if [ -z "${MEASURE_INNER:-}" ]; then
  src=$(readlink -f "${1:?program folder}")
  work=$(mktemp -d)
  cp -r "$src" "$work/prog"
  printf '#!/bin/sh\ndate +%%T >> "$(dirname "$0")/../shutdown-marker"\n' > "$work/prog/Config/down.sh"
  MEASURE_INNER=1 XDG_CONFIG_HOME="$work/xdg" XDG_DATA_HOME="$work/data" HOME="$work" LANG=zh_CN.UTF-8 \
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$work/prog" "${2:-20}"
fi
prog=$1; n=$2
openbox >/dev/null 2>&1 &
wm=$!
lead=12
for i in $(seq 1 "$n"); do
  at=$(date -d "+$((lead + i)) sec" '+%F %T')
  sqlite3 "$prog/LData/CorvinaData.mdb" "insert into Task (tasktype,taskname,taskmemo,taskdate,tasktime,tasktimetype,xhtype,tasktemptime,stype) values ('闹钟','任务$i','内容$i','${at% *}','$at','阳历','1','${at#* }','0');"
done
"$prog/CorvinaDesktop" >/dev/null 2>&1 &
pid=$!
rss() { # kB over the program and every process below it
  local total=0 p r
  for p in $pid $(pgrep -P $pid) $(for c in $(pgrep -P $pid); do pgrep -P "$c"; done); do
    r=$(awk '/VmRSS/{print $2}' "/proc/$p/status" 2>/dev/null || true)
    total=$((total + ${r:-0}))
  done
  echo $total
}
windows() { wmctrl -l | grep -c '青雀日程助手提醒你' || true; }
main_rss() { awk '/VmRSS/{print $2}' "/proc/$pid/status"; }
sleep $((lead))
before=$(rss); w0=$(windows)
# the first window brings what every later one shares (the strip's browser, the sound):
# the cost of one more window is read from the program itself between the first and the last
for _ in $(seq 1 20); do
  [ "$(windows)" -ge 1 ] && break
  sleep 0.2
done
sleep 0.5
first=$(main_rss); wf=$(windows)
for _ in $(seq 1 $((n + 20))); do
  [ "$(windows)" -ge "$n" ] && break
  sleep 1
done
sleep 2
after=$(rss); w1=$(windows); last=$(main_rss)
echo "reminder windows: $w0 -> $w1"
echo "resident memory of the program and its helpers: $((before / 1024)) MB -> $((after / 1024)) MB"
[ "$w1" -gt "$wf" ] && echo "the program itself from window $wf to window $w1: $((first / 1024)) MB -> $((last / 1024)) MB, per extra window: $(( (last - first) / (w1 - wf) )) kB"
kill $pid; wait $pid 2>/dev/null || true
kill $wm 2>/dev/null || true
