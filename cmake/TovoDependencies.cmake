# Every third-party dependency, found once for the whole project (all from Debian packages).
if(EMSCRIPTEN)
    include(TovoWebDependencies)
    return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 REQUIRED)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
find_package(CURL REQUIRED)
pkg_check_modules(VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(simdjson REQUIRED)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(STB REQUIRED stb)
add_library(tovo_stb INTERFACE)
target_include_directories(tovo_stb INTERFACE ${STB_INCLUDE_DIRS})

if(NOT DEFINED ENV{JAVA_HOME} AND EXISTS /usr/lib/jvm/java-17-openjdk-amd64)
    set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64)
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
find_package(Java 17 REQUIRED COMPONENTS Development)

# The pack's generators and their tests run on Debian's python3 (standard library only), not on whatever
# interpreter comes first on the PATH.
set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The interpreter of the pack's generators")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

if(TOVO_BUILD_TESTS)
    find_package(GTest REQUIRED)
    # The wall clock set from outside for the tests about dates.
    find_file(TOVO_LIBFAKETIME libfaketime.so.1
        PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/faketime /usr/lib/faketime NO_DEFAULT_PATH REQUIRED)
endif()
if(TOVO_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
