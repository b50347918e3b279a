# Instrumented builds: sanitizers for every target of the tree, and libFuzzer
# coverage for the fuzz targets. Each wants its own build directory.
#
#   LUMIVELLE_SANITIZE  e.g. "address;undefined" or "thread"
#   LUMIVELLE_FUZZ      libFuzzer targets in tests/fuzz (clang only);
#                       implies address;undefined unless told otherwise

option(LUMIVELLE_FUZZ "Build the libFuzzer targets (clang only)" OFF)
set(LUMIVELLE_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address;undefined or thread")

if(LUMIVELLE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "LUMIVELLE_FUZZ needs clang: configure with CC=clang-14 CXX=clang++-14")
    endif()
    if(NOT LUMIVELLE_SANITIZE)
        set(LUMIVELLE_SANITIZE address undefined)
    endif()
    # The list is named relative to the build tree (<checkout>/build-asan), so
    # compile lines, and with them the compiler cache, are alike in every
    # checkout; the cache is told to hash the list's contents instead.
    set(lumivelle_coverage_ignore ${CMAKE_SOURCE_DIR}/tests/fuzz/coverage-ignore.txt)
    file(RELATIVE_PATH lumivelle_coverage_ignore_relative ${CMAKE_BINARY_DIR} ${lumivelle_coverage_ignore})
    add_compile_options(-fsanitize=fuzzer-no-link
                        -fsanitize-coverage-ignorelist=${lumivelle_coverage_ignore_relative})
    if(CCACHE_PROGRAM)
        # The launcher is "cmake -E env VAR=... ccache": one more variable after "env".
        list(INSERT CMAKE_CXX_COMPILER_LAUNCHER 3 CCACHE_EXTRAFILES=${lumivelle_coverage_ignore})
        list(INSERT CMAKE_C_COMPILER_LAUNCHER 3 CCACHE_EXTRAFILES=${lumivelle_coverage_ignore})
    endif()
endif()

if(LUMIVELLE_SANITIZE)
    list(JOIN LUMIVELLE_SANITIZE "," lumivelle_sanitizers)
    # Undefined behaviour stops the run, so a report cannot scroll by unseen.
    add_compile_options(-fsanitize=${lumivelle_sanitizers} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${lumivelle_sanitizers})
    set(LUMIVELLE_SANITIZED_BUILD ON)
endif()

if(LUMIVELLE_SANITIZE MATCHES "thread")
    set(LUMIVELLE_THREAD_SANITIZER ON)
endif()

if(LUMIVELLE_THREAD_SANITIZER)
    # Functions built in several versions for the processor at hand are
    # chosen by resolvers (target_clones, or the LUMIVELLE_CLONES_ switches
    # of dsp/SimdDispatch.h) that the dynamic loader runs before the race
    # checker's runtime is up; instrumented, they crash at start-up. Their
    # files are left uninstrumented (nothing in them is shared across threads).
    file(GLOB_RECURSE lumivelle_all_sources ${CMAKE_SOURCE_DIR}/core/*.cpp ${CMAKE_SOURCE_DIR}/dsp/*.cpp
         ${CMAKE_SOURCE_DIR}/ui/*.cpp ${CMAKE_SOURCE_DIR}/presets/*.cpp ${CMAKE_SOURCE_DIR}/neural/*.cpp)
    foreach(source IN LISTS lumivelle_all_sources)
        file(STRINGS ${source} clones REGEX "target_clones|LUMIVELLE_CLONES_")
        if(clones)
            set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -fno-sanitize=thread)
        endif()
    endforeach()
endif()
