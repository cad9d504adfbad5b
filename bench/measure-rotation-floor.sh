#!/usr/bin/env bash
# The floor under the rotation figures of measure-windows.sh and
# measure-linux.sh: CPU (% of one core) and wake-ups a second (context
# switches of all the process's threads) of bench/rotation-floor, a window
# that moves eight small pictures every 20 ms with the least work its
# window system asks, on the same displays those scripts use: the Win32
# floor under Wine on Xvfb, the Qt floor on Xvfb with openbox. Prints the
# median of RUNS runs of SECONDS each. Not part of ./test.
#
#   bench/measure-rotation-floor.sh [RUNS [SECONDS]]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=bench/measure-common.sh
source bench/measure-common.sh
runs="${1:-3}"
seconds="${2:-10}"

if [[ -z "${AURIVO_FLOOR_STAGE:-}" ]]; then
  scripts/ensure-packages
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target aurivo-rotation-floor >/dev/null
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target aurivo-rotation-floor >/dev/null
  AURIVO_FLOOR_STAGE=wine xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
  AURIVO_FLOOR_STAGE=qt scripts/with-linux-desktop "$0" "$@"
  exit 0
fi


# Waits for the process of the floor program $1 (by name), samples it.
sample_floor() {
  local name="$1" pid=""
  for _ in $(seq 100); do
    pid=$(pgrep -n -f "$name" || true)
    [[ -n "$pid" ]] && break
    sleep 0.1
  done
  [[ -n "$pid" ]] || { echo "no $name process" >&2; return 1; }
  sleep 2  # past start-up
  sample_process "$pid" "$seconds"
}

wakeups=()
cpu=()
for ((i = 1; i <= runs; i++)); do
  if [[ "$AURIVO_FLOOR_STAGE" == wine ]]; then
    export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineserver -k 2>/dev/null || true
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 </dev/null
    wine build/windows/bench/rotation-floor/aurivo-rotation-floor.exe &
    read -r w c < <(sample_floor 'aurivo-rotation-floor.exe')
    wineserver -k
    wait || true
  else
    build/linux/bench/rotation-floor/aurivo-rotation-floor &
    program=$!
    read -r w c < <(sample_floor 'bench/rotation-floor/aurivo-rotation-floor$')
    kill "$program"
    wait "$program" || true
  fi
  wakeups+=("$w")
  cpu+=("$c")
  echo "run $i ($AURIVO_FLOOR_STAGE): $w wake-ups/s, $c % of a core"
done
printf "%s floor, median of %d: %s wake-ups/s, %s %% of a core\n" "$AURIVO_FLOOR_STAGE" "$runs" \
  "$(printf '%s\n' "${wakeups[@]}" | median)" "$(printf '%s\n' "${cpu[@]}" | median)"
