# Shared by measure_idle.sh and measure_webpanels.sh (sourced, bash).
# Lays out a temporary copy of a built program folder, run as a user runs it:
# its own X server with a window manager and a notification area, a temporary home and config
# home, 1,000 active tasks, a shutdown script that only writes a marker file.

tools_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$tools_dir/.." && pwd)

# prepare_program SRC DEST WEBPANELS ("0" on, "1" off)
prepare_program() {
  local src=$1 dest=$2 panels=$3
  cp -r "$src" "$dest"
  cat > "$dest/Config/down.sh" <<'SH'
#!/bin/sh
# measurement copy: never shuts anything down, only leaves a marker
touch "$(dirname "$0")/shutdown-requested"
SH
  chmod +x "$dest/Config/down.sh"
  printf '[System]\nWebPanels=%s\n' "$panels" > "$dest/Config/MainConfig.ini"
  rm -f "$dest/LData/CorvinaData.mdb"
  sqlite3 "$dest/LData/CorvinaData.mdb" < "$repo_dir/assets/schema/CorvinaData.sql"
  # 1,000 active tasks of every kind, calendar and recurrence; none due while measuring
  sqlite3 "$dest/LData/CorvinaData.mdb" <<'SQL'
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999)
INSERT INTO Task (tasktype, taskname, taskmemo, taskdate, tasktime, tasktimetype, xhtype, tasktemptime, stype, Exetype)
SELECT k, '任务' || i, '内容', d, CASE WHEN xh = '1' THEN d || ' ' || t ELSE '每天 ' || t END,
       CASE WHEN i % 7 = 0 THEN '农历' ELSE '阳历' END, xh, t, '0', CASE WHEN k = '程序' THEN '1' END
FROM (SELECT i,
             CASE i % 5 WHEN 0 THEN '闹钟' WHEN 1 THEN '日程' WHEN 2 THEN '计时' WHEN 3 THEN '程序' ELSE '关机' END AS k,
             CASE WHEN (i / 5) % 2 = 0 THEN '1' ELSE '3' END AS xh,
             printf('03:33:%02d', i % 60) AS t,
             printf('2027-06-%02d', 1 + i % 28) AS d
      FROM n);
SQL
}

# The inner part runs under xvfb-run: a window manager and a tray first.
start_desktop() {
  export HOME=$1/home XDG_CONFIG_HOME=$1/home/.config XDG_RUNTIME_DIR=$1/run
  mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  openbox >/dev/null 2>&1 &
  sleep 1
  # a notification area, so minimising hides the window to it
  if command -v stalonetray >/dev/null; then
    stalonetray >/dev/null 2>&1 &
  else
    trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  fi
  sleep 1
}

# main_window: the id of the shown 644 x 388 main window, or nothing.
main_window() {
  local w geo
  for w in $(xdotool search --onlyvisible --name '青雀日程助手' 2>/dev/null); do
    geo=$(xdotool getwindowgeometry --shell "$w" 2>/dev/null) || continue
    eval "$geo"
    [ "$WIDTH" = 644 ] && { echo "$w"; return; }
  done
  return 0
}

# wait_main_window SECONDS: waits up to SECONDS for the main window; sets win to it, or to
# nothing (and fails) when it never showed.
wait_main_window() {
  local until=$((SECONDS + $1))
  win=""
  while [ "$SECONDS" -lt "$until" ]; do
    win=$(main_window)
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  return 1
}

# start_program PROG: starts the program (LANG=zh_CN.UTF-8, or MEASURE_LANG) under
# tools/reaper.py, so helpers that outlive their parent stay in the measured tree; sets pid
# (the program) and exports PROCTREE_REAPER for proctree.py. Its output goes to
# $MEASURE_LOG if set.
start_program() {
  local pidfile
  pidfile=$(mktemp)
  rm -f "$pidfile"
  # in Chinese, as its users run it (only the program: the scripts' own tools keep theirs)
  LANG=${MEASURE_LANG:-zh_CN.UTF-8} python3 "$tools_dir/reaper.py" "$pidfile" "$1" >"${MEASURE_LOG:-/dev/null}" 2>&1 &
  pid=""
  for _ in $(seq 1 200); do
    [ -s "$pidfile" ] && { pid=$(cat "$pidfile"); break; }
    sleep 0.05
  done
  rm -f "$pidfile"
  # the reaper: the parent of the program (python3 may be a launcher of its own)
  PROCTREE_REAPER=$(ps -o ppid= -p "$pid" | tr -d ' ')
  export PROCTREE_REAPER
}

stop_program() {
  kill -TERM "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
  # started by start_program: its reaper ends with the last helper
  if [ -n "${PROCTREE_REAPER:-}" ]; then
    while kill -0 "$PROCTREE_REAPER" 2>/dev/null; do sleep 0.1; done
    unset PROCTREE_REAPER
  fi
}
