# Helpers for declaring the project's libraries, tests and benchmarks.

# tovo_library(NAME ALIAS SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE dir])
function(tovo_library name)
    cmake_parse_arguments(ARG "" "ALIAS;INCLUDE" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    if(ARG_ALIAS)
        add_library(${ARG_ALIAS} ALIAS ${name})
    endif()
    if(ARG_INCLUDE)
        target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
    endif()
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE tovo_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# tovo_test(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One GoogleTest binary; each TEST becomes its own ctest entry.
function(tovo_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} tovo_test_main tovo_warnings)
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # The test environment (TOVO_SOURCE_DIR, TOVO_BINARY_DIR, TOVO_AUDIO=null, SDL_AUDIODRIVER=dummy) is set by
    # tests/support/TestMain.cpp, so a binary run by hand behaves as under ctest.
    set(props TIMEOUT ${ARG_TIMEOUT})
    if(ARG_LABELS)
        list(APPEND props LABELS "${ARG_LABELS}")
    endif()
    # The thread-sanitizer run builds only these (scripts/test: --target tovo_threaded_tests).
    if("threads" IN_LIST ARG_LABELS)
        if(NOT TARGET tovo_threaded_tests)
            add_custom_target(tovo_threaded_tests)
        endif()
        add_dependencies(tovo_threaded_tests ${name})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ${props})
endfunction()

# tovo_bench(FIGURE SOURCES ... LIBS ...): builds bench-FIGURE, run by scripts/bench.
function(tovo_bench figure)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(bench-${figure} ${ARG_SOURCES})
    target_link_libraries(bench-${figure} PRIVATE ${ARG_LIBS} tovo_bench_support tovo_warnings)
    set_target_properties(bench-${figure} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench-bin)
endfunction()

# tovo_check_headers(TARGET [DIRS dir...]): compiles every header under the target's folder (or DIRS) in a
# translation unit of its own, as part of the build, so that a header that does not stand alone fails at
# once. The object library takes the target's include paths and dependencies.
function(tovo_check_headers target)
    cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
    get_target_property(dir ${target} SOURCE_DIR)
    if(NOT ARG_DIRS)
        set(ARG_DIRS ${dir})
    endif()
    set(headers)
    foreach(d IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.h)
        list(APPEND headers ${found})
    endforeach()
    set(units)
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
        string(MAKE_C_IDENTIFIER ${rel} id)
        set(unit ${CMAKE_CURRENT_BINARY_DIR}/header-check/${id}.cpp)
        set(content "// Generated: ${rel} must compile on its own.\n#include \"${header}\"\n")
        if(EXISTS ${unit})
            file(READ ${unit} old)
        endif()
        if(NOT old STREQUAL content)
            file(WRITE ${unit} "${content}")
        endif()
        list(APPEND units ${unit})
    endforeach()
    if(units)
        add_library(${target}_header_check OBJECT ${units})
        target_link_libraries(${target}_header_check PRIVATE ${target} tovo_warnings)
    endif()
endfunction()
