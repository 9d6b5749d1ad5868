# The browser build's dependencies: the libraries tools/web/build-deps.sh built from Debian's sources
# into TOVO_WEB_DEPS, under the target names the desktop build finds them by. GL ES 2 and EGL come with
# Emscripten itself; the JNI header is the JDK's (the bridge compiles against it; no VM runs in a page).
if(NOT TOVO_WEB_DEPS OR NOT EXISTS "${TOVO_WEB_DEPS}/lib/libSDL2.a")
    message(FATAL_ERROR "TOVO_WEB_DEPS must name the prefix tools/web/build-deps.sh printed")
endif()

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)

# tovo_web_import(TARGET LIBS...): an imported interface target over the prefix's static libraries.
function(tovo_web_import target)
    set(paths)
    foreach(lib IN LISTS ARGN)
        list(APPEND paths "${TOVO_WEB_DEPS}/lib/lib${lib}.a")
    endforeach()
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    target_include_directories(${target} SYSTEM INTERFACE "${TOVO_WEB_DEPS}/include")
    target_link_libraries(${target} INTERFACE ${paths})
endfunction()

tovo_web_import(SDL2::SDL2 SDL2)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE "${TOVO_WEB_DEPS}/include/SDL2")
tovo_web_import(PkgConfig::VORBIS vorbisfile vorbis ogg)
tovo_web_import(Freetype::Freetype freetype z)
target_include_directories(Freetype::Freetype SYSTEM INTERFACE "${TOVO_WEB_DEPS}/include/freetype2")
tovo_web_import(PNG::PNG png16 z)
tovo_web_import(JPEG::JPEG jpeg)
tovo_web_import(simdjson::simdjson simdjson)
tovo_web_import(PkgConfig::PUGIXML pugixml)
tovo_web_import(PkgConfig::SOXR soxr)
add_library(PkgConfig::GLES2 INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::EGL INTERFACE IMPORTED GLOBAL)
add_library(tovo_stb INTERFACE)
target_include_directories(tovo_stb SYSTEM INTERFACE "${TOVO_WEB_DEPS}/include")

set(_tovo_jdk /usr/lib/jvm/java-17-openjdk-amd64/include)
if(DEFINED ENV{JAVA_HOME})
    set(_tovo_jdk $ENV{JAVA_HOME}/include)
endif()
if(NOT EXISTS "${_tovo_jdk}/jni.h")
    message(FATAL_ERROR "jni.h not found under ${_tovo_jdk} (openjdk-17-jdk-headless)")
endif()
set(JNI_INCLUDE_DIRS "${_tovo_jdk}" "${_tovo_jdk}/linux")

# Emscripten's inline-script macros name their arguments $0, $1...
target_compile_options(tovo_warnings INTERFACE -Wno-dollar-in-identifier-extension)
