#!/usr/bin/env bash
# Start-up cost against the number of tasks, as a user starts the program: a temporary copy
# of the program folder whose task database tools/make_taskdb fills with N active tasks
# (the five kinds, the recurrences, seven hours of the day), on a virtual display with a
# window manager and a tray, web panels on, LANG=zh_CN.UTF-8, a temporary config home.
# For each N, five starts: the main process's CPU and the wall time from start until the
# main window shows, then its resident memory 10 s later; the medians are printed, and the
# memory per task against the first N given (give 0 first for the empty database).
# Usage: tools/measure_startup.sh build/CorvinaDesktop [N ...]   (default: 0 1000 100000)
# MAKE_TASKDB: the tool (default build/tools/make_taskdb next to the program folder).
# Needs xvfb-run, openbox, stalonetray or trayer, xdotool, python3.
set -euo pipefail
. "$(dirname "$0")/measure_lib.sh"

if [ -z "${MEASURE_INNER:-}" ]; then
  src=$(readlink -f "${1:?program folder}")
  shift
  counts=("$@")
  [ ${#counts[@]} -gt 0 ] || counts=(0 1000 100000)
  make=${MAKE_TASKDB:-$(dirname "$src")/tools/make_taskdb}
  [ -x "$make" ] || { echo "$make not built (cmake --build build --target make_taskdb)"; exit 1; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  base_rss=""
  base_n=""
  for n in "${counts[@]}"; do
    prepare_program "$src" "$work/prog$n" 0
    rm -f "$work/prog$n/LData/CorvinaData.mdb"
    "$make" "$repo_dir/assets/schema/CorvinaData.sql" "$work/prog$n/LData/CorvinaData.mdb" "$n"
    out=$(MEASURE_INNER=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$work" "$work/prog$n" "$n")
    echo "$out"
    rss=$(echo "$out" | awk '/^median/ {print $NF}')
    if [ -z "$base_rss" ]; then
      base_rss=$rss base_n=$n
    elif [ "$n" != "$base_n" ]; then
      python3 -c "print('memory per task, $n against $base_n tasks: %.2f kB' % (($rss - $base_rss) / ($n - $base_n)))"
    fi
  done
  exit 0
fi

work=$1 prog=$2 n=$3
start_desktop "$work/desktop$n"
cpus=() walls=() rsss=()
hz=$(getconf CLK_TCK)
for run in 1 2 3 4 5; do
  # each start with a config home of its own, as a first start
  export XDG_CONFIG_HOME=$work/desktop$n/config$run
  mkdir -p "$XDG_CONFIG_HOME"
  t0=$(date +%s%N)
  start_program "$prog/CorvinaDesktop"
  until [ -n "$(main_window)" ]; do
    sleep 0.02
    [ $(( ($(date +%s%N) - t0) / 1000000 )) -lt 60000 ] || { echo "$n tasks: the main window never showed"; stop_program "$pid"; exit 1; }
  done
  t1=$(date +%s%N)
  read -r ut st < <(awk '{ s = $0; sub(/.*\) /, "", s); split(s, f, " "); print f[12], f[13] }' "/proc/$pid/stat")
  cpus+=($(( (ut + st) * 1000 / hz )))
  walls+=($(( (t1 - t0) / 1000000 )))
  sleep 10
  rsss+=($(awk '/^VmRSS/ {print $2}' "/proc/$pid/status"))
  stop_program "$pid"
done
median() { printf '%s\n' "$@" | sort -n | sed -n 3p; }
echo "$n tasks: CPU to window (ms) ${cpus[*]}; wall (ms) ${walls[*]}; resident 10 s later (kB) ${rsss[*]}"
echo "median $n tasks: CPU $(median "${cpus[@]}") ms, wall $(median "${walls[@]}") ms, resident $(median "${rsss[@]}")"
