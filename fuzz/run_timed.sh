#!/usr/bin/env bash
# Runs a libFuzzer target for a set time:
#   run_timed.sh TARGET CORPUS WORK_FOLDER SECONDS DICTIONARY MALLOC_LIMIT_MB RSS_LIMIT_MB
# The target reads the committed corpus and writes what it finds to the work folder; a
# crash, a sanitizer report, a single allocation above MALLOC_LIMIT_MB or a resident size
# above RSS_LIMIT_MB ends the run with a non-zero status. DICTIONARY may be "-" for none.
# LeakSanitizer checks every input that ends with more memory held than it began with.
set -euo pipefail
target=$1
corpus=$2
work=$3
seconds=$4
dictionary=$5
malloc_limit=$6
rss_limit=$7
mkdir -p "$work"
options=(-max_total_time="$seconds" -timeout=30 -malloc_limit_mb="$malloc_limit"
         -rss_limit_mb="$rss_limit" -max_len=65536 -print_final_stats=1)
if [[ $dictionary != - ]]; then
    options+=(-dict="$dictionary")
fi
exec "$target" "${options[@]}" "$work" "$corpus"
