# Google Benchmark for mc_bench. Debian's libbenchmark is built without NDEBUG ("Library was built as DEBUG"
# on every run, its checks on in the timing's bookkeeping): an optimised build compiles Debian's source of the
# same version with its own flags instead, fetched once by scripts/benchmark-source.sh into build/deps/ (the
# presets share it). A debug build, or one where the source cannot be had, links Debian's library.
set(MC_BENCHMARK_SOURCE "${CMAKE_CURRENT_SOURCE_DIR}/build/deps/benchmark" CACHE PATH
    "Google Benchmark's source, compiled by optimised builds")
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  if(NOT EXISTS "${MC_BENCHMARK_SOURCE}/CMakeLists.txt")
    execute_process(COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/scripts/benchmark-source.sh" "${MC_BENCHMARK_SOURCE}"
                    RESULT_VARIABLE mc_benchmark_fetched)
  endif()
  if(EXISTS "${MC_BENCHMARK_SOURCE}/CMakeLists.txt")
    # Its version from Debian's changelog, as Debian's build gives it (the source reads no git tags).
    file(STRINGS "${MC_BENCHMARK_SOURCE}/debian/changelog" mc_benchmark_release LIMIT_COUNT 1)
    string(REGEX MATCH "\\(([0-9.]+)" mc_benchmark_release "${mc_benchmark_release}")
    set(GIT_VERSION "${CMAKE_MATCH_1}" CACHE STRING "" FORCE)
    set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
    set(BENCHMARK_INSTALL_DOCS OFF CACHE BOOL "" FORCE)
    add_subdirectory("${MC_BENCHMARK_SOURCE}" "${CMAKE_BINARY_DIR}/benchmark" EXCLUDE_FROM_ALL)
    set(benchmark_FOUND TRUE)
    message(STATUS "Google Benchmark: compiled from ${MC_BENCHMARK_SOURCE} (${CMAKE_BUILD_TYPE})")
    return()
  endif()
  message(WARNING "Google Benchmark: no source at ${MC_BENCHMARK_SOURCE}; Debian's library, a debug build, is used")
endif()
find_package(benchmark QUIET)
