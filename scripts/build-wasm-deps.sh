#!/usr/bin/env bash
# Builds the web player's C libraries with emscripten into build/wasm-deps, from Debian's
# source packages (scripts/setup.sh --web adds the source lines): FreeType, at the version
# the native build links, with the web player's module list (web/freetype/ftmodule.h).
# Idempotent: a library already built from the same source and settings is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=$root/build/wasm-deps
sources=$root/build/wasm-deps-src
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# nlohmann-json is header-only: the web build takes Debian's headers as they are installed,
# through a folder of their own so that no other native header is seen.
mkdir -p "$prefix/include-json" "$prefix/share/cmake/nlohmann_json"
ln -sfn /usr/include/nlohmann "$prefix/include-json/nlohmann"
cat > "$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<'CONFIG'
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include-json")
endif()
set(nlohmann_json_FOUND TRUE)
CONFIG

version=$(dpkg-query -W -f='${source:Version}' libfreetype6 2>/dev/null || true)
if [ -z "$version" ]; then
    version=$(apt-cache policy libfreetype6 | awk '/Candidate:/ {print $2}')
fi
stamp="freetype $version $(sha256sum web/freetype/ftmodule.h | cut -c1-16)"
if [ -f "$prefix/lib/libfreetype.a" ] && [ "$(cat "$prefix/.stamp" 2>/dev/null)" = "$stamp" ]; then
    exit 0
fi

mkdir -p "$sources"
cd "$sources"
tree=$(find . -maxdepth 1 -type d -name 'freetype-*' | head -n 1)
if [ -z "$tree" ] || [ "$(cat .version 2>/dev/null)" != "$version" ]; then
    rm -rf ./freetype-* ./freetype_*
    echo "wasm-deps: fetching Debian's freetype source $version" >&2
    apt-get source -qq "freetype=$version" >/dev/null 2>&1 || apt-get source -qq freetype >/dev/null
    echo "$version" > .version
    tree=$(find . -maxdepth 1 -type d -name 'freetype-*' | head -n 1)
fi
cp "$root/web/freetype/ftmodule.h" "$tree/include/freetype/config/ftmodule.h"

echo "wasm-deps: building FreeType with emscripten" >&2
rm -rf build-freetype
emcmake cmake -S "$tree" -B build-freetype -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE >/dev/null
cmake --build build-freetype -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" >/dev/null
cmake --install build-freetype >/dev/null
echo "$stamp" > "$prefix/.stamp"
