#!/usr/bin/env bash
# Measures the Windows program from outside, under Wine on a virtual
# display (Xvfb), on the simulated codec, against the minimal Win32 window
# program (bench/minimal-win32), both driven by aurivo-gui-check hold in
# the same run, interleaved:
#   - start-up: from the process start to its first painted frame (the
#     window restored from the tray as soon as the program runs its message
#     loop, and the skin's background seen on the screen);
#   - wake-ups: context switches a second of all the process's threads
#     (voluntary + nonvoluntary, /proc/PID/task/*/status), and CPU (utime +
#     stime, /proc/PID/stat), each over a window of seconds: with the
#     window shown and nothing rotating, with the window in the tray, and,
#     Aurivo only, while the virtual 7.1 field rotates;
#   - peak memory of the process (VmHWM, /proc/PID/status) at the end.
# Then start-up and peak memory again on a 200 % screen (the prefix's
# LogPixels 192, set back to 96 afterwards), both programs drawing their
# window at 1600 x 1000.
# Prints for each figure the median of Aurivo, the median of the minimal
# program and their ratio or difference. Not part of ./test. Builds the
# windows preset's Aurivo, aurivo-gui-check and aurivo-minimal-window
# first.
#
#   bench/measure-windows.sh [RUNS [IDLE_RUNS [SECONDS]]]
#       RUNS start-up runs of each program (default 7), IDLE_RUNS runs of
#       each for wake-ups, CPU and memory (default 3), SECONDS per window
#       (default 10).
#   AURIVO_EXE=/path/Aurivo.exe  another build of the program (it needs
#       its program folder around it), e.g. an older one for comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/measure-common.sh
source bench/measure-common.sh
runs="${1:-7}"
idle_runs="${2:-3}"
seconds="${3:-10}"
build="${AURIVO_WINDOWS_BUILD:-build/windows}"

if [[ -z "${AURIVO_BENCH_IN_XVFB:-}" ]]; then
  scripts/ensure-packages
  if [[ "$build" == build/windows ]]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target Aurivo aurivo-gui-check aurivo-minimal-window >/dev/null
  else
    cmake --build "$build" --target Aurivo aurivo-gui-check aurivo-minimal-window >/dev/null
  fi
  # A screen with room for the window at 200 %.
  AURIVO_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" "$0" "$@"
fi

export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
# The screen density Wine reports, read when its server starts.
set_density() {
  wineserver -k 2>/dev/null || true
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1 </dev/null
  wineserver -k 2>/dev/null || true
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}
set_density 96
trap 'set_density 96; wineserver -k 2>/dev/null || true' EXIT
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null

driver="$PWD/$build/tests/gui/aurivo-gui-check.exe"
declare -A exe=(
  [aurivo]="${AURIVO_EXE:-$PWD/$build/apps/Aurivo.exe}"
  [minimal]="$PWD/$build/bench/minimal-win32/aurivo-minimal-window.exe"
)
work="$PWD/build/bench-windows"
rm -rf "$work"
mkdir -p "$work"
echo "load before the runs: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores"

# The Linux process of program $1 started with its work files in folder
# $2 (Wine shows the Windows command line as the process's arguments).
program_pid() {
  local name="${1##*/}" folder="${2//\//\\}"
  for proc in /proc/[0-9]*; do
    local cmdline
    cmdline=$( (tr '\0' ' ' <"$proc/cmdline") 2>/dev/null) || continue
    if [[ "$cmdline" == *"$name"*--wire-log*"$folder"* ]]; then
      echo "${proc#/proc/}"
      return 0
    fi
  done
  return 1
}

# One run of program $1 held by the driver; $2 the run's folder.
start_run() {
  mkdir -p "$2"
  wine "$driver" hold "${exe[$1]}" "$2" >"$2/driver.log" 2>&1 </dev/null &
  echo $! >"$2/wine.pid"
}
end_run() {
  touch "$1/tray" "$1/exit"
  wait "$(cat "$1/wine.pid")" || { echo "driver failed:"; cat "$1/driver.log"; return 1; }
}

declare -A figures

# Start-up runs ($1 of each) with the figure named $2.
measure_startup() {
  echo "== start-up to first painted frame ($2): $1 runs each, interleaved"
  for ((i = 1; i <= $1; i++)); do
    for program in aurivo minimal; do
      run="$work/$2-$program-$i"
      start_run "$program" "$run"
      wait_line "$run/driver.log" '^shown' 60
      frame=$(awk '/^first-frame-ms/ {print $2}' "$run/driver.log")
      end_run "$run"
      record "$program" "$2" "$frame"
      echo "run $i $program: first frame after $frame ms"
    done
  done
}

measure_startup "$runs" startup

echo "== wake-ups, CPU and peak memory: $idle_runs runs each, ${seconds} s per window, interleaved"
for ((i = 1; i <= idle_runs; i++)); do
  for program in aurivo minimal; do
    run="$work/idle-$program-$i"
    start_run "$program" "$run"
    wait_line "$run/driver.log" '^shown' 60
    pid=$(program_pid "${exe[$program]}" "$run") || { echo "$program process not found"; exit 1; }
    read -r wakeups cpu < <(sample_process "$pid" "$seconds")
    record "$program" shown-wakeups "$wakeups"
    record "$program" shown-cpu "$cpu"
    line="run $i $program: shown $wakeups/s $cpu %"
    if [[ "$program" == aurivo ]]; then
      touch "$run/rotate"
      wait_line "$run/driver.log" '^rotating' 30
      read -r wakeups cpu < <(sample_process "$pid" "$seconds")
      record "$program" rotating-wakeups "$wakeups"
      record "$program" rotating-cpu "$cpu"
      line+=", rotating $wakeups/s $cpu %"
      touch "$run/still"
      wait_line "$run/driver.log" '^still' 30
    fi
    touch "$run/tray"
    wait_line "$run/driver.log" '^tray' 30
    read -r wakeups cpu < <(sample_process "$pid" "$seconds")
    record "$program" tray-wakeups "$wakeups"
    record "$program" tray-cpu "$cpu"
    hwm=$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
    record "$program" memory "$hwm"
    end_run "$run"
    echo "$line, tray $wakeups/s $cpu %, peak $hwm MB"
  done
done

# At 200 %: start-up, and peak memory after the window was shown and sent
# to the tray.
set_density 192
measure_startup "$runs" startup-200
echo "== peak memory at 200 %: $idle_runs runs each"
for ((i = 1; i <= idle_runs; i++)); do
  for program in aurivo minimal; do
    run="$work/memory-200-$program-$i"
    start_run "$program" "$run"
    wait_line "$run/driver.log" '^shown' 60
    pid=$(program_pid "${exe[$program]}" "$run") || { echo "$program process not found"; exit 1; }
    touch "$run/tray"
    wait_line "$run/driver.log" '^tray' 30
    hwm=$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
    record "$program" memory-200 "$hwm"
    end_run "$run"
    echo "run $i $program at 200 %: peak $hwm MB"
  done
done
set_density 96
echo "load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== medians"
summary_head
summary startup "start-up to first frame (ms)" ratio
summary shown-wakeups "wake-ups/s, shown, idle" difference
summary tray-wakeups "wake-ups/s, in the tray" difference
summary rotating-wakeups "wake-ups/s, rotating" difference
summary shown-cpu "CPU % of a core, shown, idle" difference
summary tray-cpu "CPU % of a core, in the tray" difference
summary rotating-cpu "CPU % of a core, rotating" difference
summary memory "peak memory (MB, VmHWM)" difference
summary startup-200 "200 %: start-up to first frame (ms)" ratio
summary memory-200 "200 %: peak memory (MB, VmHWM)" difference
