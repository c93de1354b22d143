#!/usr/bin/env bash
# Runs a libFuzzer target for a set time: run_timed.sh TARGET CORPUS WORK_FOLDER SECONDS.
# The target reads the committed corpus and writes what it finds to the work folder; a
# crash or a sanitizer report ends the run with a non-zero status.
# LeakSanitizer checks every input that ends with more memory held than it began with.
set -euo pipefail
target=$1
corpus=$2
work=$3
seconds=$4
mkdir -p "$work"
exec "$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work" "$corpus"
