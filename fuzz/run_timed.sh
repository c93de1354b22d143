#!/usr/bin/env bash
# Runs a libFuzzer target for a set time: run_timed.sh TARGET CORPUS WORK_FOLDER SECONDS.
# The target reads the committed corpus and writes what it finds to the work folder; a
# crash or a sanitizer report ends the run with a non-zero status.
#
# Leaks are left to the test suite's sanitizer runs: every Animation loads its two cursors
# as cursors of their own, which stay with the window system as module resources do, so
# every input would otherwise set off a scan of the whole heap.
set -euo pipefail
target=$1
corpus=$2
work=$3
seconds=$4
mkdir -p "$work"
exec "$target" -max_total_time="$seconds" -timeout=20 -detect_leaks=0 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work" "$corpus"
