#!/usr/bin/env bash
# Builds the floor page beside the game's (scripts/web --build-only first) and prints the browser
# figures. Called by scripts/bench web [FIGURE].
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=/usr/share/nodejs
prefix=$(tools/web/build-deps.sh | tail -n 1)
floor=build/web/floor
mkdir -p "$floor"
emcc bench/web/floor.c -O3 -pthread -I"$prefix/include/SDL2" "$prefix/lib/libSDL2.a" -sPTHREAD_POOL_SIZE=4 -sPTHREAD_POOL_DELAY_LOAD=1 \
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 -sMAX_WEBGL_VERSION=1 -sENVIRONMENT=web,worker -o "$floor/floor.js" >&2
cp bench/web/floor.html "$floor/index.html"
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error >&2)
exec node bench/web/bench.mjs build/web/page "$floor" "$@"
