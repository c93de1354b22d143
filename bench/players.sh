#!/usr/bin/env bash
# The front ends' speed targets, measured on this machine with the default build:
# - qvnplay plays the demo at --scale 2 in a window of an Xvfb of its own and uses at most
#   1% of a core (its user and system time from /proc/PID/stat over --seconds, after
#   three seconds of warming up; the sound output is whatever SDL finds, none on a
#   machine without a sound card);
# - qvnexport writes at least 1,000 frames a second of the demo (320 x 200) to a folder of
#   PNGs and to a GIF, on one core (--loops makes the demo long enough to time; frames
#   per second of the tool's user and system time, and of the wall clock);
# - with the wasm build and web/node_modules present, the web player's main-thread work
#   per frame in Chromium (web/bench/main-thread.js), under 1 ms.
# Usage: bench/players.sh [--seconds N] [--loops N] [--no-web]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/default
seconds=20
loops=20
web=1
while [ $# -gt 0 ]; do
    case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --loops) loops=$2; shift 2 ;;
    --no-web) web=0; shift ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "players.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
demo=$build/examples/demo.qvn
for program in "$build/apps/qvnplay/qvnplay" "$build/apps/qvnexport/qvnexport" "$demo"; do
    if [ ! -e "$program" ]; then
        echo "players.sh: $program is missing: build the default preset first" >&2
        exit 1
    fi
done
work=$(mktemp -d)
xvfb=
player=
cleanup() {
    [ -n "$player" ] && kill "$player" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# The player, in a window of a display of its own.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
read -r -t 10 display <&"$display_fd" || { echo "players.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$display "$build/apps/qvnplay/qvnplay" "$demo" --scale 2 \
    >"$work/player.log" 2>&1 &
player=$!
sleep 3
before=$(cpu_ticks "$player")
sleep "$seconds"
after=$(cpu_ticks "$player")
kill "$player"
wait "$player" 2>/dev/null || true
player=
awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" 'BEGIN {
    share = t / hz / s
    printf "qvnplay demo --scale 2: %.2f%% of a core over %d s (target 1%%): %s\n", share * 100, s,
        (share <= 0.01 ? "within the target" : "over the target") }'

# The exporter: CPU time of the tool for each output.
for output in frames/ demo.gif; do
    start=$(date +%s.%N)
    /usr/bin/time -f "%U %S" -o "$work/time" "$build/apps/qvnexport/qvnexport" "$demo" \
        -o "$work/$output" --loops "$loops" 2>"$work/export.log"
    end=$(date +%s.%N)
    frames=$(grep -o '"shown"' "$work/frames/frames.json" | wc -l)
    read -r user system <"$work/time"
    awk -v f="$frames" -v u="$user" -v s="$system" -v w="$(echo "$end - $start" | bc)" \
        -v o="$output" 'BEGIN {
        rate = f / (u + s)
        printf "qvnexport to %s: %d frames, %.0f frames/s of CPU time, %.0f of wall time (target 1000): %s\n",
            o, f, rate, f / w, (rate >= 1000 ? "within the target" : "under the target") }'
done

if [ "$web" = 1 ]; then
    if [ -d "$root/web/node_modules" ] && [ -f "$root/build/wasm/web/site/qvn-player.wasm" ]; then
        (cd "$root/web" && node bench/main-thread.js --seconds "$seconds")
    else
        echo "web player: skipped (needs the wasm build and web/node_modules: scripts/test-web.sh)"
    fi
fi
