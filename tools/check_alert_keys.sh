#!/usr/bin/env bash
# Checks under a real X server and window manager that Esc cancels the shutdown warning
# (panels on) the instant it comes up, or after a click in its web strip. Runs a copy of
# the program folder whose shutdown script only leaves a marker, with its own HOME and
# XDG folders, on an X display already running openbox (e.g. Xvfb :92 + openbox + trayer).
# Usage: DISPLAY=:92 tools/check_alert_keys.sh build/CorvinaDesktop [esc|click]
# Prints whether the warning went, the task's state (1: cancelled) and whether the marker
# was written (never, when Esc cancelled), and the path of a screenshot.
set -u
src=$(readlink -f "${1:?program folder}")
mode=${2:-esc}
work=$(mktemp -d)
cp -r "$src" "$work/prog"
printf '#!/bin/sh\ndate +%%T >> "%s/shutdown-marker"\n' "$work" > "$work/prog/Config/down.sh"
export LANG=zh_CN.UTF-8 XDG_CONFIG_HOME="$work/xdg" XDG_DATA_HOME="$work/data" HOME="$work" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$work/run"; chmod 700 "$work/run"
at=$(date -d "+14 sec" '+%F %T')
sqlite3 "$work/prog/LData/CorvinaData.mdb" "insert into Task (tasktype,taskname,taskmemo,taskdate,tasktime,tasktimetype,xhtype,tasktemptime,stype) values ('关机','下班','','${at% *}','$at','阳历','1','${at#* }','0');"
"$work/prog/CorvinaDesktop" >"$work/log" 2>&1 &
pid=$!
win=""
for _ in $(seq 1 400); do
  win=$(xdotool search --onlyvisible --name '青雀日程助手提醒你' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.05
done
[ -z "$win" ] && { echo "no warning"; kill $pid; exit 1; }
if [ "$mode" = click ]; then
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + 200)) $((Y + 225)) click 1   # in the strip
  sleep 0.5
fi

xdotool key Escape
sleep 1.5
import -window root "$work/shot.png" 2>/dev/null
still=$(xdotool search --onlyvisible --name '青雀日程助手提醒你' 2>/dev/null | head -1)
stype=$(sqlite3 "$work/prog/LData/CorvinaData.mdb" "select stype from Task where taskname='下班'")
echo "mode=$mode warning_after_esc=${still:-gone} stype=$stype marker=$( [ -f "$work/shutdown-marker" ] && echo WRITTEN || echo none ) shot=$work/shot.png"
kill $pid 2>/dev/null; wait $pid 2>/dev/null
