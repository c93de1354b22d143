#!/usr/bin/env bash
# Sets everything up, builds, and shows the bundled example with qvninfo. Options are
# passed on to qvninfo: scripts/run.sh --json prints the header as one JSON object.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
exec build/default/apps/qvninfo/qvninfo "$@" examples/hello.qvn
