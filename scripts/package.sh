#!/usr/bin/env bash
# Builds the Debian package qvn-player (debian/): sets up what packaging needs, copies the
# sources (tracked and new files, not what git ignores) into build/package/src so that
# the package build leaves the working tree alone, and runs dpkg-buildpackage -b -us -uc
# there. The .deb ends in build/package/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package
out=build/package
rm -rf "$out"
mkdir -p "$out/src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard |
        xargs -0 cp --parents --no-dereference -t "$out/src" 2>/dev/null || true
else
    tar --exclude=./build --exclude=node_modules -cf - . | tar -xf - -C "$out/src"
fi
jobs=$(( $(nproc) < 4 ? $(nproc) : 4 ))
(cd "$out/src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -b -us -uc)
ls "$out"/*.deb
