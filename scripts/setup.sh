#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: packages already present
# are left alone. Uses sudo only when not running as root. With --web it adds what the web
# player needs: emscripten, Chromium for its tests, and Debian's source lines, from which
# its C libraries are built (scripts/build-wasm-deps.sh). With --package it adds what
# building the Debian package needs (scripts/package.sh).
set -euo pipefail
web=0
package=0
case "${1:-}" in
--web) web=1 ;;
--package) package=1 ;;
esac

packages=(
    build-essential cmake ninja-build pkg-config python3
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev
    libpng-dev libgif-dev libsdl2-dev
    libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-wine
    nlohmann-json3-dev libcli11-dev
    xvfb xauth libxtst-dev
    libzip-dev zlib1g-dev help2man desktop-file-utils shared-mime-info
    nodejs
)
# The archive tests write their archives with an npm package (tests/archives). Debian's
# nodejs comes without npm; other builds of nodejs bring their own.
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi
if [ "$web" -eq 1 ]; then
    packages+=(emscripten chromium dpkg-dev xz-utils)
fi
if [ "$package" -eq 1 ]; then
    packages+=(debhelper devscripts fakeroot dpkg-dev)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

# Source lines for the suites the machine already installs from, so that apt-get source
# finds the same versions; written once.
need_update=0
if [ "$web" -eq 1 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/qvn-deb-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
            "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/qvn-deb-src.list >/dev/null
    fi
    need_update=1
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    if [ "$need_update" -eq 1 ]; then
        "${sudo_cmd[@]}" apt-get update -qq
    fi
    exit 0
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
