#!/usr/bin/env bash
# Measures the Windows program from outside, under Wine on a virtual
# display (Xvfb), on the simulated codec:
#   - start-up: from the process start to its first painted frame (the
#     window restored from the tray as soon as the program runs its message
#     loop, and the skin's background seen on the screen), over several runs;
#   - idle CPU over 10 s with the window shown, and 10 s with it in the tray
#     (utime + stime of the Aurivo.exe Wine process, /proc/PID/stat);
#   - peak memory of that process (VmHWM, /proc/PID/status).
# Not part of ./test. Builds the windows preset's Aurivo and aurivo-gui-check
# first.
#
#   bench/measure-windows.sh [RUNS]      (RUNS start-up runs, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
build="${AURIVO_WINDOWS_BUILD:-build/windows}"

if [[ -z "${AURIVO_BENCH_IN_XVFB:-}" ]]; then
  scripts/ensure-packages
  if [[ "$build" == build/windows ]]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows --target Aurivo aurivo-gui-check >/dev/null
  else
    cmake --build "$build" --target Aurivo aurivo-gui-check >/dev/null
  fi
  AURIVO_BENCH_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -k 2>/dev/null || true
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wine cmd /c exit >/dev/null 2>&1 </dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null

driver="$PWD/$build/tests/gui/aurivo-gui-check.exe"
program="$PWD/$build/apps/Aurivo.exe"
work="$PWD/build/bench-windows"
rm -rf "$work"
mkdir -p "$work"
ticks=$(getconf CLK_TCK)

# Waits up to $3 seconds for file $1 to hold a line matching $2.
wait_line() {
  local deadline=$((SECONDS + $3))
  until grep -q "$2" "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || { echo "timed out waiting for '$2' in $1"; cat "$1"; return 1; }
    sleep 0.05
  done
}

# The Linux process of the Aurivo.exe started with the wire log in folder
# $1 (Wine shows the Windows command line as the process's arguments).
aurivo_pid() {
  local folder="${1//\//\\}"
  for proc in /proc/[0-9]*; do
    local cmdline
    cmdline=$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null) || continue
    if [[ "$cmdline" == *Aurivo.exe*--wire-log*"$folder"* ]]; then
      echo "${proc#/proc/}"
      return 0
    fi
  done
  return 1
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# One run of the program held by the driver; $1 the run's folder.
start_run() {
  mkdir -p "$1"
  wine "$driver" hold "$program" "$1" >"$1/driver.log" 2>&1 </dev/null &
  echo $! >"$1/wine.pid"
}
end_run() {
  touch "$1/tray" "$1/exit"
  wait "$(cat "$1/wine.pid")" || { echo "driver failed:"; cat "$1/driver.log"; return 1; }
}

echo "== start-up to first painted frame ($runs runs)"
frames=()
for ((i = 1; i <= runs; i++)); do
  run="$work/startup-$i"
  start_run "$run"
  wait_line "$run/driver.log" '^shown' 60
  frames+=("$(awk '/^first-frame-ms/ {print $2}' "$run/driver.log")")
  loop=$(awk '/^loop-ms/ {print $2}' "$run/driver.log")
  end_run "$run"
  echo "run $i: message loop after ${loop} ms, first frame after ${frames[-1]} ms"
done
sorted=$(printf '%s\n' "${frames[@]}" | sort -n)
echo "first frame: min $(head -1 <<<"$sorted") ms, median $(sed -n "$(((runs + 1) / 2))p" <<<"$sorted") ms, max $(tail -1 <<<"$sorted") ms"

echo "== idle CPU and peak memory"
run="$work/idle"
start_run "$run"
wait_line "$run/driver.log" '^shown' 60
pid=$(aurivo_pid "$run") || { echo "Aurivo.exe process not found"; exit 1; }
before=$(cpu_ticks "$pid")
sleep 10
after=$(cpu_ticks "$pid")
shown=$(awk -v d=$((after - before)) -v t="$ticks" 'BEGIN {printf "%.2f", d / t / 10 * 100}')
touch "$run/tray"
wait_line "$run/driver.log" '^tray' 30
before=$(cpu_ticks "$pid")
sleep 10
after=$(cpu_ticks "$pid")
tray=$(awk -v d=$((after - before)) -v t="$ticks" 'BEGIN {printf "%.2f", d / t / 10 * 100}')
hwm=$(awk '/^VmHWM/ {print $2 " " $3}' "/proc/$pid/status")
rss=$(awk '/^VmRSS/ {print $2 " " $3}' "/proc/$pid/status")
end_run "$run"
echo "idle CPU, window shown: ${shown} % of one core (10 s)"
echo "idle CPU, in the tray:  ${tray} % of one core (10 s)"
echo "peak memory (VmHWM): ${hwm} (VmRSS at the end: ${rss})"
