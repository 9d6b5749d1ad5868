#!/usr/bin/env bash
# Builds every C and C++ library the browser build links, from its Debian source package, with Debian's
# Emscripten, into a cache keyed by the source versions, the compiler and this script. Emscripten's ports
# download from the internet and are not used. Prints the prefix on the last line of its output.
#   tools/web/build-deps.sh [CACHE_DIR]   (default: $TOVO_WEB_CACHE, else ~/.cache/tovosport/web-deps)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache_root=${1:-${TOVO_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tovosport/web-deps}}
jobs=${TOVO_WEB_JOBS:-8}

# Debian source package -> what is built of it.
sources=(zlib libpng1.6 libogg libvorbis freetype simdjson pugixml libjpeg-turbo libsdl2 libstb libsoxr)

# The toolchain's known defects (web-notes): Node 20 does not search Debian's module folder, and CMake's
# try-run checks must run without the threads flag Node 20 refuses and without its fetch.
export NODE_PATH=/usr/share/nodejs
emulator="/usr/bin/node;--no-experimental-fetch"
flags="-pthread -O2"
cxxflags="$flags -fexceptions"

key_text=$(
  for s in "${sources[@]}"; do
    apt-get source --print-uris "$s" 2>/dev/null | awk '/\.dsc /{print $2}'
  done
  emcc --version | head -n 1
  cat "$0" "$here"/patches/*.patch | sha256sum | cut -d' ' -f1
)
if [ "$(printf '%s\n' "$key_text" | grep -c '\.dsc$')" -ne ${#sources[@]} ]; then
  echo "web-deps: apt-get source does not know every package (is a deb-src entry present?)" >&2
  exit 1
fi
key=$(printf '%s\n' "$key_text" | sha256sum | cut -c1-16)
root="$cache_root/$key"
prefix="$root/prefix"
if [ -f "$root/done" ]; then
  echo "web-deps: cached in $root"
  echo "$prefix"
  exit 0
fi

rm -rf "$root"
mkdir -p "$root/src" "$prefix"
printf '%s\n' "$key_text" > "$root/versions.txt"
log="$root/build.log"

fetch() {  # fetch SOURCE: unpacks the Debian source into $root/src/SOURCE and prints the folder
  local s=$1
  (cd "$root/src" && apt-get source -q "$s" >>"$log" 2>&1)
  find "$root/src" -maxdepth 1 -mindepth 1 -type d -name "${2:-$s}-*" | head -n 1
}

cmake_lib() {  # cmake_lib SRC_DIR CMAKE_ARGS...
  local dir=$1
  shift
  emcmake cmake -S "$dir" -B "$dir/_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$emulator" -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$cxxflags" \
    -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
  cmake --build "$dir/_build" -j "$jobs" >>"$log" 2>&1
  cmake --install "$dir/_build" >>"$log" 2>&1
}

step() {  # step NAME FUNCTION: one line of progress per library, with its time
  local start=$SECONDS
  printf 'web-deps: %-14s' "$1"
  if ! "$2"; then
    echo " failed (see $log)"
    tail -n 20 "$log" >&2
    exit 1
  fi
  echo " $((SECONDS - start)) s"
}

build_zlib() {
  local d
  d=$(fetch zlib)
  # Debian's zlib source drops win32/, which zlib's CMakeLists needs: its configure script instead.
  (cd "$d" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" >>"$log" 2>&1 &&
    emmake make -j "$jobs" install >>"$log" 2>&1)
}
build_png() {
  local d
  d=$(fetch libpng1.6 libpng1.6)
  cmake_lib "$d" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
}
build_ogg() {
  local d
  d=$(fetch libogg)
  cmake_lib "$d" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}
build_vorbis() {
  local d
  d=$(fetch libvorbis)
  cmake_lib "$d" -DBUILD_TESTING=OFF
}
build_freetype() {
  local d
  d=$(fetch freetype)
  cmake_lib "$d" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_PNG=ON \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
}
build_simdjson() {
  local d
  d=$(fetch simdjson)
  cmake_lib "$d" -DSIMDJSON_DEVELOPER_MODE=OFF -DSIMDJSON_ENABLE_THREADS=ON
}
build_pugixml() {
  local d
  d=$(fetch pugixml)
  cmake_lib "$d" -DPUGIXML_BUILD_TESTS=OFF
}
build_jpeg() {
  local d
  d=$(fetch libjpeg-turbo)
  cmake_lib "$d" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DCMAKE_SYSTEM_PROCESSOR=wasm32
}
build_sdl2() {
  local d
  d=$(fetch libsdl2 libsdl2)
  # The Emscripten platform of SDL's own CMake: canvas and WebGL video, Web Audio, threads.
  cmake_lib "$d" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=ON -DSDL_PTHREADS=ON
}
build_soxr() {
  local d
  d=$(fetch libsoxr)
  # WebAssembly checks the type of every call through a function pointer: the FFT table's entries
  # get the types they are called with (the C in the package calls a no-argument stub with one).
  patch -d "$d" -p1 -s <"$here/patches/libsoxr-callback-types.patch"
  # Plain C converters: the SIMD ones are written for SSE and NEON.
  cmake_lib "$d" -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF -DWITH_OPENMP=OFF -DWITH_LSR_BINDINGS=OFF \
    -DWITH_CR32S=OFF -DWITH_CR64S=OFF -DWITH_VR32=OFF -DWITH_AVFFT=OFF -DWITH_PFFFT=ON
}
build_stb() {
  local d
  d=$(fetch libstb)
  mkdir -p "$prefix/include/stb"
  cp "$d"/stb_*.h "$prefix/include/stb/"
}

echo "web-deps: building into $root (log: $log)"
step zlib build_zlib
step libpng build_png
step libogg build_ogg
step libvorbis build_vorbis
step freetype build_freetype
step simdjson build_simdjson
step pugixml build_pugixml
step libjpeg-turbo build_jpeg
step SDL2 build_sdl2
step stb build_stb
step libsoxr build_soxr
rm -rf "$root/src"
touch "$root/done"
echo "$prefix"
