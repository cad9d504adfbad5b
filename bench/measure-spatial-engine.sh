#!/usr/bin/env bash
# CPU cost of the spatial engine, measured from outside on a private
# PipeWire (scripts/with-pipewire): a Release build of aurivo_hrtf.so and
# of a small host of the engine (virtual 7.1 on, room Theater by default),
# first idle (nothing plays: the virtual sink suspends), then while an
# 8-channel stream plays into the virtual sink. Prints the share of one
# core used by the host process (which runs the engine and its filter
# graph) and by the PipeWire daemon, each over SECONDS.
#
#   bench/measure-spatial-engine.sh [ROOM] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
room=${1:-1}
seconds=${2:-10}
build=build/bench-release
if [[ -z ${AURIVO_INSIDE_PIPEWIRE:-} ]]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAURIVO_BENCH=ON -DAURIVO_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j 2 --target aurivo-spatial-host aurivo_hrtf >/dev/null
  AURIVO_INSIDE_PIPEWIRE=1 exec scripts/with-pipewire "$0" "$room" "$seconds"
fi

ticks=$(getconf CLK_TCK)
cpu_of() { awk '{print $14 + $15}' "/proc/$1/stat"; }
share() {  # pid seconds -> percent of one core
  local before after
  before=$(cpu_of "$1"); sleep "$2"; after=$(cpu_of "$1")
  awk -v d=$((after - before)) -v t="$ticks" -v s="$2" 'BEGIN { printf "%.2f", 100 * d / t / s }'
}

coproc HOST { exec "$build/bench/aurivo-spatial-host" "$room"; }
read -r ready <&"${HOST[0]}"
[[ $ready == ready ]] || { echo "host did not start"; exit 1; }
host=$HOST_PID
daemon=$(pgrep -x -n pipewire)
for _ in $(seq 100); do pactl list short sinks | grep -q aurivo_virtual71 && break; sleep 0.05; done

sleep 2  # let the graph settle and suspend
echo "idle (nothing playing), $seconds s: host $(share "$host" "$seconds") % of a core"

noise=$XDG_RUNTIME_DIR/noise.wav
python3 - "$noise" "$((seconds + 4))" <<'PY'
import random, struct, sys, wave
path, seconds = sys.argv[1], int(sys.argv[2])
with wave.open(path, "wb") as w:
    w.setnchannels(8); w.setsampwidth(2); w.setframerate(48000)
    rng = random.Random(1)
    frame = lambda: struct.pack("<8h", *(rng.randint(-8000, 8000) for _ in range(8)))
    block = b"".join(frame() for _ in range(4800))
    w.writeframes(block * (seconds * 10))
PY
pw-play --target aurivo_virtual71 --channel-map FL,FR,FC,LFE,RL,RR,SL,SR "$noise" &
player=$!
sleep 2
daemon_before=$(cpu_of "$daemon")
echo "playing 7.1 (room $room), $seconds s: host $(share "$host" "$seconds") % of a core"
daemon_after=$(cpu_of "$daemon")
awk -v d=$((daemon_after - daemon_before)) -v t="$ticks" -v s="$seconds" \
  'BEGIN { printf "  (pipewire daemon meanwhile: %.2f %% of a core)\n", 100 * d / t / s }'
kill "$player" 2>/dev/null || true
wait "$player" 2>/dev/null || true
exec {HOST[1]}>&-
wait "$host" 2>/dev/null || true
