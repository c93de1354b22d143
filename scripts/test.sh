#!/usr/bin/env bash
# Sets everything up and runs the whole test suite, in the optimised build and under
# AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
for preset in default asan; do
    echo "== $preset build" >&2
    scripts/build.sh "$preset"
    ctest --preset "$preset" -j "$(nproc)"
done
