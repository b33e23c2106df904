# Helpers every subsystem folder uses, so that all targets get the same flags.

# A warning stops the build of our own targets when VX_WERROR is on (scripts/test.sh,
# so CI, turns it on). Third-party code made before this point (GoogleTest in the cross
# build) keeps its warnings as warnings.
option(VX_WERROR "Treat compiler warnings in our own targets as errors" OFF)
if(VX_WERROR)
  set(CMAKE_COMPILE_WARNING_AS_ERROR ON)
endif()

# Core code is 32-bit float on purpose: report silent promotions and conversions,
# and never fuse a*b+c (the worked examples depend on separate roundings).
function(vx_core_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wdouble-promotion -Wfloat-conversion
                                           -ffp-contract=off)
endfunction()

# vx_core_test(name src...): a GoogleTest program over the core; runs natively and,
# in the cross build, under Wine.
function(vx_core_test name)
  if(VX_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARGN})
  if(WIN32)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/WinTestProgramStart.cpp)
  endif()
  target_link_libraries(${name} PRIVATE vxcore GTest::gtest_main GTest::gmock)
  vx_core_flags(${name})
  target_compile_definitions(${name} PRIVATE VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 300)
endfunction()

# vx_win_test(name src...): a GoogleTest program that links the Win32 halves and
# creates real windows; cross build only, run under Wine.
# RESOURCE_LOCK <name> runs the program's tests one at a time with others that hold it;
# RUN_SERIAL runs each of them with no other test beside it (real mouse input, which
# would land on other tests' windows on the shared desktop).
function(vx_win_test name)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 VX "RUN_SERIAL" "RESOURCE_LOCK" "")
  add_executable(${name} ${VX_UNPARSED_ARGUMENTS} ${CMAKE_SOURCE_DIR}/resources/Veldrimax.rc
                         ${CMAKE_SOURCE_DIR}/tests/WinTestCommandLine.cpp
                         ${CMAKE_SOURCE_DIR}/tests/WinTestProgramStart.cpp)
  target_link_libraries(${name} PRIVATE vxgui GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(properties TIMEOUT 300)
  if(VX_RESOURCE_LOCK)
    list(APPEND properties RESOURCE_LOCK ${VX_RESOURCE_LOCK})
  endif()
  if(VX_RUN_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                       PROPERTIES ${properties})
endfunction()

# vx_bench(name src... [WINDOWS] [SHORT_RUN args...]): Google Benchmark program. Its
# figures are read by hand; the test "Benchmark.<name>" only runs it briefly (the
# SHORT_RUN arguments, else a minimal time per benchmark) and asks for exit code 0, so a
# benchmark that crashes or stops early is seen. Timings are never asserted. WINDOWS:
# the Windows build makes the same program too, against the small stand-in of the
# library in tests/WinBenchmark (Google Benchmark is not built for mingw), and its test
# runs under Wine with the other Windows tests.
function(vx_bench name)
  cmake_parse_arguments(PARSE_ARGV 1 VXB "WINDOWS" "" "SHORT_RUN")
  if(VX_FUZZ OR (CMAKE_CROSSCOMPILING AND NOT VXB_WINDOWS) OR (NOT CMAKE_CROSSCOMPILING AND NOT benchmark_FOUND))
    return()
  endif()
  add_executable(${name} ${VXB_UNPARSED_ARGUMENTS})
  if(CMAKE_CROSSCOMPILING)
    if(NOT TARGET vx_win_benchmark)
      add_library(vx_win_benchmark STATIC ${CMAKE_SOURCE_DIR}/tests/WinBenchmark/WinBenchmark.cpp)
      target_include_directories(vx_win_benchmark PUBLIC ${CMAKE_SOURCE_DIR}/tests/WinBenchmark)
      add_library(vx_win_benchmark_main STATIC ${CMAKE_SOURCE_DIR}/tests/WinBenchmark/WinBenchmarkMain.cpp)
      target_link_libraries(vx_win_benchmark_main PUBLIC vx_win_benchmark)
    endif()
    # main comes from the archive only when the benchmark has none of its own
    target_link_libraries(${name} PRIVATE vxcore vx_win_benchmark_main)
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/WinTestProgramStart.cpp)
  else()
    target_link_libraries(${name} PRIVATE vxcore benchmark::benchmark_main)
  endif()
  vx_core_flags(${name})
  target_compile_definitions(${name} PRIVATE VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(NOT VXB_SHORT_RUN)
    set(VXB_SHORT_RUN --benchmark_min_time=0.01)
  endif()
  add_test(NAME Benchmark.${name} COMMAND ${name} ${VXB_SHORT_RUN})
  set_tests_properties(Benchmark.${name} PROPERTIES TIMEOUT 300)
endfunction()

# vx_fuzz(name src...): libFuzzer target, only in the clang fuzz build.
function(vx_fuzz name)
  if(NOT VX_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE vxcore)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_property(GLOBAL APPEND PROPERTY VX_FUZZERS ${name})
endfunction()
