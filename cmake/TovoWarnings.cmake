# Warnings are errors for every target of the project; sanitizers from TOVO_SANITIZE.
add_library(tovo_warnings INTERFACE)
target_compile_options(tovo_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Werror $<$<CXX_COMPILER_ID:GNU>:-Wshadow=local> -Wnon-virtual-dtor
    -Wno-missing-field-initializers)

if(TOVO_SANITIZE)
    string(REPLACE ";" "," _tovo_san "${TOVO_SANITIZE}")
    # GCC leaves float-cast-overflow and float-divide-by-zero out of "undefined": presets name them apart.
    # Every undefined-behaviour finding stops the test that hit it.
    add_compile_options(-fsanitize=${_tovo_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_tovo_san})
endif()
if("address" IN_LIST TOVO_SANITIZE)
    # -O1, as the address sanitizer advises: at -O0 the soak's hours of play run at a third of the speed.
    # GCC 12 then reports maybe-uninitialized inside std::function and std::regex under the sanitizers
    # (false: the release build at -O3, without sanitizers, keeps that warning an error).
    add_compile_options(-O1 $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
    # Every executable gets the sanitizer defaults (cmake/SanitizerOptions.cpp); libraries do not.
    target_sources(tovo_warnings INTERFACE
        $<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${CMAKE_CURRENT_LIST_DIR}/SanitizerOptions.cpp>)
endif()
