#!/usr/bin/env bash
# Sets everything up, builds, and shows the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh default >/dev/null
exec build/default/apps/qvninfo/qvninfo "$@" examples/hello.qvn
