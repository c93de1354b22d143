#!/usr/bin/env bash
# The web player's tests: sets up what they need (emscripten and Chromium from Debian,
# FreeType built from Debian's source, the npm packages of web/ as locked), builds the
# native preset (its tools pack the demo, copy the fonts and render the frames the tests
# compare with) and the wasm preset, checks the player's size, then runs the Playwright
# tests in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

scripts/setup.sh --web
scripts/build-wasm-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" >/dev/null
cmake --preset wasm >/dev/null
cmake --build --preset wasm -j "$jobs" >/dev/null
(cd web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

# The player's code as a browser downloads it: WebAssembly and JavaScript (the loader, the
# page side, the engine and the module), without fonts.
site=build/wasm/web/site
budget=$((600 * 1024))
if [ -f "$site/qvn-player.wasm" ]; then
    total=0
    for file in qvn-player.wasm qvn-player.mjs qvn.js qvn-engine.js qvn-loader.js; do
        size=$(gzip -9 -c "$site/$file" | wc -c)
        echo "web: $file $(wc -c < "$site/$file") bytes, $size gzip-compressed"
        total=$((total + size))
    done
    echo "web: the player's code is $((total / 1024)) KB gzip-compressed (budget $((budget / 1024)) KB)"
    if [ "$total" -gt "$budget" ]; then
        echo "web: over the size budget" >&2
        exit 1
    fi
else
    echo "web: the player module is not built yet (it needs host/); its tests are skipped"
fi

(cd web && node --test tests/)
echo "web: done in $(( $(date +%s) - started )) s"
