#!/usr/bin/env bash
# Sets everything up, builds, and plays the bundled demo animation in a window. Without a
# display it exports the demo to an animated GIF instead and says where it is. Options
# are passed on to the player (for example --scale 3).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
build=build/default
demo=$build/examples/demo.qvn
if [ ! -x "$build/apps/qvnplay/qvnplay" ]; then
    # The players come with the browser side; until then, show what the demo holds.
    exec "$build/apps/qvninfo/qvninfo" "$demo"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/apps/qvnplay/qvnplay" --scale 2 "$@" "$demo"
fi
out=$build/demo.gif
"$build/apps/qvnexport/qvnexport" "$demo" -o "$out" --audio "$build/demo.wav"
echo "No display to play on: the demo was exported to $out (sound: $build/demo.wav)."
