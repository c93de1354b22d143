#!/usr/bin/env bash
# Sets everything up and runs the whole test suite, in the optimised build and under
# AddressSanitizer + UndefinedBehaviorSanitizer: each test on its own, then every test
# program once as a whole in shuffled order, so that tests that depend on one another
# fail (scripts/test-shuffled.py prints its seed; QVN_SHUFFLE_SEED=N repeats an order).
# Then timed runs of the fuzzers (clang's libFuzzer, under the same sanitizers, with limits
# on memory) over their committed corpora: a minute of the stream player, half a minute of
# the decoders alone (the plug-in's checked against the inspector's), twenty seconds each
# of the inspector's reader with the JSON form, of the packer's JSON reader, of the web
# player's wave and face-list readers and of the web archive reader; last, the web
# player's tests in headless Chromium (scripts/test-web.sh). Building the Debian package
# is scripts/package.sh, not part of it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# The archive tests' independent WARC writer, as locked in tests/archives.
(cd tests/archives && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
for preset in default asan; do
    echo "== $preset build" >&2
    scripts/build.sh "$preset"
    ctest --preset "$preset" -j "$(nproc)"
    scripts/test-shuffled.py "$preset"
done
echo "== fuzz run" >&2
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_animation fuzz_decode fuzz_stream_model fuzz_pack \
    fuzz_wave fuzz_web_archive
ctest --preset fuzz
echo "== web player" >&2
scripts/test-web.sh
