#!/usr/bin/env bash
# Measures the native Linux program (Qt 6) from outside, on a virtual
# display (Xvfb, a private session bus and openbox, no tray host:
# scripts/with-linux-desktop), on the simulated codec, against the minimal
# Qt 6 window program (bench/minimal-qt), both driven by
# bench/linux_hold.py in the same run, interleaved:
#   - start-up: from the process start to its first painted frame (the
#     window, which starts minimised where no tray host runs, activated
#     through the window manager as soon as the program runs its event loop
#     and the window is minimised, and the skin's background seen on the
#     screen: the driver reads that part of the screen back from the X
#     server in a tight loop, one look every 1 to 2 ms, printed per run as
#     "look");
#   - wake-ups: context switches a second of all the process's threads
#     (voluntary + nonvoluntary, /proc/PID/task/*/status), and CPU (utime +
#     stime, /proc/PID/stat), each over a window of seconds: with the
#     window shown and nothing rotating, with the window minimised (the
#     program's place "in the tray" where no tray host runs), and, the
#     Linux program only, while the virtual 7.1 field rotates; the threads
#     that woke up in a window are named in the run's line
#     (nonvoluntary switches are preemptions: on a busy machine they add
#     to the figure of a program that is working, as while rotating);
#   - peak memory of the process (VmHWM, /proc/PID/status) at the end.
# Prints for each figure the median of the program, the median of the
# minimal program and their ratio or difference. Not part of ./test.
# Builds the linux preset's aurivo and aurivo-minimal-qt first.
#
# Measured twice: at 100 %, and at 200 % (QT_SCALE_FACTOR=2, both programs
# drawing their pictures made for twice the density, on a 1920 x 1200
# desktop), where the goals are printed too: start-up within 1.5 times the
# minimal program's, peak memory within 30 MB above it.
#
#   bench/measure-linux.sh [RUNS [IDLE_RUNS [SECONDS]]]
#       RUNS start-up runs of each program (default 7), IDLE_RUNS runs of
#       each for wake-ups, CPU and memory (default 3), SECONDS per window
#       (default 10).
#   AURIVO_PROGRAM=/path/aurivo  another build of the program (it needs
#       its program folder around it), e.g. an older one for comparison.
#   AURIVO_LINUX_BUILD=DIR  another configured build folder of the Qt
#       program to build both programs in (default build/linux).
#   AURIVO_BENCH_SCALES="1 2"  the scales to measure at (1, 2 or both).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/measure-common.sh
source bench/measure-common.sh
runs="${1:-7}"
idle_runs="${2:-3}"
seconds="${3:-10}"
build="${AURIVO_LINUX_BUILD:-build/linux}"

if [[ -z "${AURIVO_BENCH_ON_DESKTOP:-}" ]]; then
  scripts/ensure-packages
  if [[ "$build" == build/linux ]]; then
    cmake --preset linux >/dev/null
    cmake --build --preset linux --target aurivo aurivo-minimal-qt >/dev/null
  else
    cmake --build "$build" --target aurivo aurivo-minimal-qt >/dev/null
  fi
  status=0
  for scale in ${AURIVO_BENCH_SCALES:-1 2}; do
    case "$scale" in
      1) size=1280x1024 ;;
      2) size=1920x1200 ;;
      *) echo "AURIVO_BENCH_SCALES: 1 or 2, not $scale" >&2; exit 2 ;;
    esac
    AURIVO_BENCH_ON_DESKTOP=1 AURIVO_BENCH_SCALE="$scale" AURIVO_DESKTOP_SIZE="$size" \
      scripts/with-linux-desktop "$0" "$@" || status=$?
  done
  exit "$status"
fi
scale="${AURIVO_BENCH_SCALE:-1}"
export AURIVO_BENCH_SCALE="$scale"
echo "==== at $((scale * 100)) %"

driver="$PWD/bench/linux_hold.py"
declare -A program=(
  [aurivo]="${AURIVO_PROGRAM:-$PWD/$build/apps/aurivo}"
  [minimal]="$PWD/$build/bench/minimal-qt/aurivo-minimal-qt"
)
work="$PWD/build/bench-linux"
[[ "$scale" == 1 ]] || work+="-$((scale * 100))"
rm -rf "$work"
mkdir -p "$work"
ticks=$(getconf CLK_TCK)
echo "load before the runs: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) on $(nproc) cores"

# One line per thread of process $1: its id, its context switches so far
# and its name, tab-separated.
thread_switches() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v id="${task##*/}" -v name="$(cat "$task/comm" 2>/dev/null)" \
      '/^(non)?voluntary_ctxt_switches/ {s += $2} END {printf "%s\t%d\t%s\n", id, s, name}' \
      "$task/status" 2>/dev/null || true
  done
}

# Wake-ups a second and CPU % of one core of process $1 over the window,
# and the threads that woke up with their count ("-" when none); prints
# "WAKEUPS CPU THREADS".
sample() {
  local before after c0 c1
  before=$(thread_switches "$1")
  c0=$(cpu_ticks "$1")
  sleep "$seconds"
  after=$(thread_switches "$1")
  c1=$(cpu_ticks "$1")
  # A thread that started within the window counts from 0; one that ended
  # is not seen afterwards, and its switches are lost to the figure.
  awk -F'\t' -v c=$((c1 - c0)) -v t="$ticks" -v w="$seconds" '
    NR == FNR {before[$1] = $2; next}
    {d = $2 - before[$1]; total += d; if (d > 0) threads = threads (threads ? "," : "") $3 ":" d}
    END {gsub(/ /, "_", threads); printf "%.1f %.2f %s\n", total / w, c / t / w * 100, threads ? threads : "-"}' \
    <(echo "$before") <(echo "$after")
}

# One run of program $1 held by the driver; $2 the run's folder.
start_run() {
  mkdir -p "$2"
  /usr/bin/python3 "$driver" "${program[$1]}" "$2" >"$2/driver.log" 2>&1 </dev/null &
  echo $! >"$2/driver.pid"
}
end_run() {
  touch "$1/tray" "$1/exit"
  wait "$(cat "$1/driver.pid")" || { echo "driver failed:"; cat "$1/driver.log"; return 1; }
}

declare -A figures

echo "== start-up to first painted frame: $runs runs each, interleaved"
for ((i = 1; i <= runs; i++)); do
  for name in aurivo minimal; do
    run="$work/startup-$name-$i"
    start_run "$name" "$run"
    wait_line "$run/driver.log" '^shown' 60
    frame=$(awk '/^first-frame-ms/ {print $2}' "$run/driver.log")
    loop=$(awk '/^loop-ms/ {print $2}' "$run/driver.log")
    look=$(awk '/^look-ms/ {print $2}' "$run/driver.log")
    end_run "$run"
    record "$name" startup "$frame"
    echo "run $i $name: event loop after $loop ms, first frame after $frame ms (look $look ms)"
  done
done

echo "== wake-ups, CPU and peak memory: $idle_runs runs each, ${seconds} s per window, interleaved"
for ((i = 1; i <= idle_runs; i++)); do
  for name in aurivo minimal; do
    run="$work/idle-$name-$i"
    start_run "$name" "$run"
    wait_line "$run/driver.log" '^shown' 60
    pid=$(awk '/^pid/ {print $2}' "$run/driver.log")
    read -r wakeups cpu threads < <(sample "$pid")
    record "$name" shown-wakeups "$wakeups"
    record "$name" shown-cpu "$cpu"
    line="run $i $name: shown $wakeups/s $cpu % ($threads)"
    if [[ "$name" == aurivo ]]; then
      touch "$run/rotate"
      wait_line "$run/driver.log" '^rotating' 30
      read -r wakeups cpu threads < <(sample "$pid")
      record "$name" rotating-wakeups "$wakeups"
      record "$name" rotating-cpu "$cpu"
      line+=", rotating $wakeups/s $cpu % ($threads)"
      touch "$run/still"
      wait_line "$run/driver.log" '^still' 30
    fi
    touch "$run/tray"
    wait_line "$run/driver.log" '^tray' 30
    read -r wakeups cpu threads < <(sample "$pid")
    record "$name" tray-wakeups "$wakeups"
    record "$name" tray-cpu "$cpu"
    hwm=$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")
    record "$name" memory "$hwm"
    end_run "$run"
    echo "$line, minimised $wakeups/s $cpu % ($threads), peak $hwm MB"
  done
done
echo "load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== medians"
summary_head
summary startup "start-up to first frame (ms)" ratio
summary shown-wakeups "wake-ups/s, shown, idle" difference
summary tray-wakeups "wake-ups/s, minimised (tray)" difference
summary rotating-wakeups "wake-ups/s, rotating" difference
summary shown-cpu "CPU % of a core, shown, idle" difference
summary tray-cpu "CPU % of a core, minimised (tray)" difference
summary rotating-cpu "CPU % of a core, rotating" difference
summary memory "peak memory (MB, VmHWM)" difference
if [[ "$scale" == 2 ]]; then
  # The goals at 200 %, from the medians above.
  start_aurivo=$(echo "${figures[aurivo,startup]}" | tr ' ' '\n' | grep . | median)
  start_minimal=$(echo "${figures[minimal,startup]}" | tr ' ' '\n' | grep . | median)
  memory_aurivo=$(echo "${figures[aurivo,memory]}" | tr ' ' '\n' | grep . | median)
  memory_minimal=$(echo "${figures[minimal,memory]}" | tr ' ' '\n' | grep . | median)
  awk -v a="$start_aurivo" -v m="$start_minimal" -v ma="$memory_aurivo" -v mm="$memory_minimal" 'BEGIN {
    r = a / m; d = ma - mm
    printf "goal at 200 %%: start-up %.2f x the minimal program (at most 1.5): %s\n", r, r <= 1.5 ? "met" : "MISSED"
    printf "goal at 200 %%: peak memory %.1f MB above the minimal program (at most 30): %s\n", d, d <= 30 ? "met" : "MISSED"
  }'
fi
