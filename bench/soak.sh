#!/usr/bin/env bash
# Compressed weeks of use, watched from outside: the resident memory
# (VmRSS of /proc/PID/status) and the open descriptors (/proc/PID/fd) of
# the process under load, sampled over time. Three parts:
#
#   headless  the headless runner (aurivo-tool scenario) on the simulated
#             codec: rotation ticks, plug/unplug cycles, profile saves and
#             loads, skin and language switches
#   linux     the Linux program (aurivo --simulate, offscreen, on a private
#             session bus) driven by aurivoctl: the rotation running on its
#             20 ms timer for as long as the ticks take, profile saves and
#             loads, room effects, the LED
#   pipewire  the spatial engine on a private PipeWire (scripts/with-pipewire):
#             room changes, then sound-server restarts (pipewire, wireplumber
#             and pipewire-pulse stopped by PID and started again), each
#             followed by a room change
#
#   bench/soak.sh [PART...]          all three parts when none is named
#
# Counts (environment): SOAK_TICKS (100000), SOAK_PLUGS (10000),
# SOAK_PROFILES (1000), SOAK_SWITCHES (1000 skin and 1000 language
# switches), SOAK_ROOMS (1000), SOAK_RESTARTS (100); SOAK_SCALE=N divides
# them all by N for a shorter run. SOAK_INTERVAL: seconds between samples
# (0.5). SOAK_KEEP=1 keeps the samples and outputs (their folder is named).
#
# Each part prints its figures: the resident memory and the descriptors
# after the warm-up (the first tenth of the run) and at the end, and the
# largest resident memory (see summary below). Target: growth under 1 MB (1024 kB) and no
# descriptor more. Exit status 1 when a part misses it or fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${SOAK_BUILD:-build/linux}
scale=${SOAK_SCALE:-1}
ticks=$((${SOAK_TICKS:-100000} / scale))
plugs=$((${SOAK_PLUGS:-10000} / scale))
profiles=$((${SOAK_PROFILES:-1000} / scale))
switches=$((${SOAK_SWITCHES:-1000} / scale))
rooms=$((${SOAK_ROOMS:-1000} / scale))
restarts=$((${SOAK_RESTARTS:-100} / scale))
interval=${SOAK_INTERVAL:-0.5}

# ---- Sampling ----

# sample PID FILE: one line "seconds rss_kB descriptors" per interval while
# PID lives.
sample() {
  local pid=$1 out=$2 start rss fds
  start=$(date +%s.%N)
  while [[ -r /proc/$pid/status ]]; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || break
    fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
    [[ -n $rss ]] && echo "$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%.1f", n - s }') $rss $fds" >>"$out"
    sleep "$interval"
  done
}

# summary NAME FILE: the figures of one part; false when the target is
# missed. The first tenth of the samples is the warm-up. Resident memory
# moves with what is under way at the sampled moment (a picture being
# loaded, a log not yet emptied): the growth compares the median of the
# tenth after the warm-up with the median of the last tenth. A file open
# for a moment raises one sample's descriptors: the least count of each
# tenth is compared.
summary() {
  awk -v name="$1" '
    function median(from, to,   n, i, j, v, tmp) {
      n = 0
      for (i = from; i <= to; i++) v[++n] = r[i]
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { tmp = v[j]; v[j] = v[j - 1]; v[j - 1] = tmp }
      return v[int((n + 1) / 2)]
    }
    function least(from, to,   i, m) {
      m = f[from]
      for (i = from; i <= to; i++) if (f[i] < m) m = f[i]
      return m
    }
    { t[NR] = $1; r[NR] = $2; f[NR] = $3 }
    END {
      if (NR < 20) { printf "%s: too few samples (%d) for figures\n", name, NR; exit 1 }
      w = int(NR / 10)
      startR = median(w + 1, 2 * w); endR = median(NR - w + 1, NR)
      startF = least(w + 1, 2 * w); endF = least(NR - w + 1, NR)
      maxr = r[w + 1]; for (i = w + 1; i <= NR; i++) if (r[i] > maxr) maxr = r[i]
      printf "%s: %d samples over %.0f s (warm-up %.0f s); resident memory %d kB after the warm-up, %d kB at the end (growth %+d kB), largest %d kB; descriptors %d after the warm-up, %d at the end\n",
        name, NR, t[NR], t[w], startR, endR, endR - startR, maxr, startF, endF
      ok = endR - startR < 1024 && endF <= startF
      printf "%s: target (growth under 1024 kB, no descriptor more) %s\n", name, ok ? "met" : "MISSED"
      exit ok ? 0 : 1
    }' "$2"
}

status=0
work=$(mktemp -d /tmp/aurivo-soak.XXXXXX)
started=()
cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [[ -n ${SOAK_KEEP:-} ]]; then echo "soak: samples and output kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

build_targets() {
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache CMAKE_C_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work}
  cmake --preset linux -DAURIVO_BENCH=ON >/dev/null
  cmake --build --preset linux -j 2 --target "$@" >/dev/null
}

# ---- The headless runner ----

# share COUNT ROUND ROUNDS: round ROUND's part of COUNT spread evenly.
share() { echo $((($2 + 1) * $1 / $3 - $2 * $1 / $3)); }

headless() {
  build_targets aurivo-tool
  local script=$work/soak.scenario rounds=1000 r i
  ((ticks >= rounds)) || rounds=1
  {
    echo "device plug"
    echo "start"
    echo "click PageVirtual7p1Label"
    echo "click VirtualEnableImage"
    echo "click VirtualClockwiseImage"
    for ((r = 0; r < rounds; r++)); do
      echo "tick $(share "$ticks" "$r" "$rounds")"
      for ((i = 0; i < $(share "$plugs" "$r" "$rounds"); i++)); do echo "device unplug"; echo "device plug"; done
      for ((i = 0; i < $(share "$profiles" "$r" "$rounds"); i++)); do
        echo "dialog save %USERPROFILE%/Soak.ini"; echo "click Menu1Image"
        echo "dialog open %USERPROFILE%/Soak.ini"; echo "click Menu2Image"
      done
      # Two switches of each a pair: away and back.
      for ((i = 0; i < $(share $((switches / 2)) "$r" "$rounds"); i++)); do
        echo "menu skin Porcelain"; echo "menu skin Graphite"
        echo "menu language Deutsch"; echo "menu language English"
      done
      # The runner's own record of the wire, emptied as it goes.
      echo "print wire"
    done
    echo "print control DeviceActiveLabel"
    echo "print messages"
    echo "close"
  } >"$script"
  "$build/tools/aurivo-tool" scenario "$script" >"$work/headless.out" 2>&1 &
  local pid=$!
  sample "$pid" "$work/headless.samples" &
  local sampler=$!
  local result=0
  wait "$pid" || result=$?
  wait "$sampler" || true
  echo "headless: $ticks ticks, $plugs plug/unplug cycles, $profiles saves and loads, $switches skin and $switches language switches; runner status $result"
  grep -A3 '^control DeviceActiveLabel' "$work/headless.out" | head -n 4 | sed 's/^/headless:   /' || true
  ((result == 0)) || status=1
  summary headless "$work/headless.samples" || status=1
}

# ---- The Linux program ----

linux_program() {
  build_targets aurivo aurivoctl
  local home=$work/home
  mkdir -p "$home" "$work/run"
  chmod 700 "$work/run"
  (
    export HOME=$home XDG_RUNTIME_DIR=$work/run XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share
    export QT_QPA_PLATFORM=offscreen
    bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    export DBUS_SESSION_BUS_ADDRESS
    buspid=$(sed -n 2p <<<"$bus")
    trap 'kill "$buspid" 2>/dev/null || true' EXIT
    ctl=$build/apps/aurivoctl
    "$build/apps/aurivo" --simulate >"$work/linux.log" 2>&1 &
    pid=$!
    for _ in $(seq 100); do "$ctl" status >/dev/null 2>&1 && break; sleep 0.1; done
    "$ctl" status >/dev/null || { echo "linux: the program did not answer"; cat "$work/linux.log"; exit 1; }
    sample "$pid" "$work/linux.samples" &
    sampler=$!
    begin=$(date +%s.%N)
    "$ctl" virtual on
    "$ctl" rotate cw
    effects=(none theater bathroom living-room stone-gallery)
    failed=0
    for ((i = 0; i < profiles; i++)); do
      "$ctl" effect "${effects[i % 5]}" || failed=$((failed + 1))
      "$ctl" led $(((i % 2)) && echo on || echo off) || failed=$((failed + 1))
      "$ctl" save "$home/Soak.ini" || failed=$((failed + 1))
      "$ctl" load "$home/Soak.ini" || failed=$((failed + 1))
    done
    # The rotation ticks every 20 ms: wait out the rest of the ticks.
    rest=$(awk -v b="$begin" -v n="$(date +%s.%N)" -v t="$ticks" 'BEGIN { r = t * 0.02 - (n - b); print (r > 0 ? r : 0) }')
    sleep "$rest"
    "$ctl" status | sed 's/^/linux:   /' | head -n 12
    "$ctl" quit || true
    wait "$pid" || true
    wait "$sampler" || true
    echo "linux: $profiles rounds of a room effect, the LED, a save and a load ($failed requests refused); rotation on for $(awk -v t="$ticks" 'BEGIN { print t * 0.02 }') s ($ticks ticks of 20 ms)"
    echo "linux: skin and language switches and plug/unplug cycles are not requests aurivoctl has: not run here"
    ((failed == 0))
  ) || status=1
  summary linux "$work/linux.samples" || status=1
}

# ---- The spatial engine on a private PipeWire ----

# The running daemons named $1 of this private sound server, by PID.
ours() {
  local pid
  for pid in $(pgrep -x "$1" || true); do
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" && echo "$pid"
  done
}

restart_server() {
  local name pid
  for name in pipewire-pulse wireplumber pipewire; do
    for pid in $(ours "$name"); do
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
    done
  done
  pipewire >>"$XDG_RUNTIME_DIR/soak-pipewire.log" 2>&1 &
  started+=($!)
  for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/pipewire-0 ]] && break; sleep 0.05; done
  wireplumber >>"$XDG_RUNTIME_DIR/soak-wireplumber.log" 2>&1 &
  started+=($!)
  pipewire-pulse >>"$XDG_RUNTIME_DIR/soak-pulse.log" 2>&1 &
  started+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  # The stand-in codec is a module of the server that went away.
  pactl load-module module-null-sink sink_name=aurivo_codec \
    "sink_properties=device.description=Aurivo-USB-Audio device.vendor.id=0x0a1b device.product.id=0x00c2 device.bus=usb" >/dev/null
  pactl set-default-sink aurivo_codec
}

pipewire_inside() {
  local engine=$build/bench/aurivo-soak-engine answer ready i
  coproc ENGINE { exec "$engine"; }
  local pid=$ENGINE_PID
  read -r ready <&"${ENGINE[0]}"
  [[ $ready == ready ]] || { echo "pipewire: the engine did not attach ($ready)"; return 1; }
  sample "$pid" "$work/pipewire.samples" &
  local sampler=$!
  local roomsDone=0 byItself=0 afterAttach=0 lost=0
  for ((i = 0; i < rooms; i++)); do
    echo "room $((i % 5))" >&"${ENGINE[1]}"
    read -r answer <&"${ENGINE[0]}"
    [[ $answer == ok ]] && roomsDone=$((roomsDone + 1))
  done
  for ((i = 0; i < restarts; i++)); do
    restart_server
    # The engine may need a moment to see the server come back.
    answer=failed
    for _ in $(seq 20); do
      echo "room $((i % 4 + 1))" >&"${ENGINE[1]}"
      read -r answer <&"${ENGINE[0]}"
      [[ $answer == ok ]] && break
      sleep 0.1
    done
    if [[ $answer == ok ]]; then
      byItself=$((byItself + 1))
    else
      echo "attach" >&"${ENGINE[1]}"
      read -r answer <&"${ENGINE[0]}"
      echo "room $((i % 4 + 1))" >&"${ENGINE[1]}"
      read -r answer <&"${ENGINE[0]}"
      if [[ $answer == ok ]]; then afterAttach=$((afterAttach + 1)); else lost=$((lost + 1)); fi
    fi
  done
  exec {ENGINE[1]}>&-
  wait "$pid" || true
  wait "$sampler" || true
  echo "pipewire: $roomsDone of $rooms room changes answered; $restarts server restarts: the room changed after $byItself of them by itself, after $afterAttach only once attached again, after $lost not at all"
  local result=0
  summary pipewire "$work/pipewire.samples" || result=1
  ((lost == 0 && roomsDone == rooms)) || result=1
  return "$result"
}

pipewire_part() {
  build_targets aurivo-soak-engine aurivo_hrtf
  SOAK_BUILD=$build SOAK_WORK=$work AURIVO_SOAK_INSIDE_PIPEWIRE=1 scripts/with-pipewire "$0" pipewire || status=1
}

if [[ -n ${AURIVO_SOAK_INSIDE_PIPEWIRE:-} ]]; then
  rm -rf "$work"
  work=$SOAK_WORK
  pipewire_inside
  exit $?
fi

parts=("$@")
((${#parts[@]})) || parts=(headless linux pipewire)
for part in "${parts[@]}"; do
  case $part in
    headless) headless ;;
    linux) linux_program ;;
    pipewire) pipewire_part ;;
    *) echo "usage: $0 [headless|linux|pipewire]..." >&2; exit 2 ;;
  esac
done
exit "$status"
