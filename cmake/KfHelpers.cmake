# Shared build helpers: warnings as errors for our own targets, tests under CTest.
include_guard(GLOBAL)

function(kf_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
                                             -Wno-error=deprecated-declarations)
  endif()
endfunction()

# Runs a test with TMPDIR set to a fresh folder of its own, removed when the test passes.
set(KF_FRESH_TMP "${CMAKE_CURRENT_LIST_DIR}/fresh-tmp")

# Every fuzz target, so that the fuzz lane builds only what it runs (build preset fuzz).
if(KF_FUZZ AND NOT TARGET kf_fuzzers)
  add_custom_target(kf_fuzzers)
endif()

# Test programs are about half of what a lane compiles, and most of a test file's compile time
# goes to GoogleTest's headers and to optimising and describing its large expanded test bodies.
# So they are compiled lighter than the code they test: line tables only (-g1: enough for
# sanitizer reports and backtraces; configure with -DKF_TEST_FULL_DEBUG=ON to step through a
# test) and unoptimised: the time a test takes is spent in the code under test, which keeps its
# own flags. (-O1 compiles no faster than -O0 here, and g++ 12 warns falsely about string
# concatenations at -O1.)
option(KF_TEST_FULL_DEBUG "Compile test programs with full debug information, unoptimised" OFF)
function(kf_test_compile_options name)
  if(KF_TEST_FULL_DEBUG)
    target_compile_options(${name} PRIVATE -g -O0)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${name} PRIVATE -g1 -O0)
  endif()
endfunction()

# They also share one precompiled header of GoogleTest, GoogleMock and the standard headers they
# use most, built once per build tree with the same flags (g++ checks that they agree). clang refuses a
# precompiled header built with other flags instead of falling back, and the fuzz lane builds no
# test programs, so clang goes without.
function(kf_test_precompiled_header name)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  if(NOT TARGET kf_test_pch)
    set(source "${CMAKE_BINARY_DIR}/kf_test_pch.cpp")
    if(NOT EXISTS "${source}")
      file(WRITE "${source}" "// Built only for the test programs' precompiled header.\nint main() { return 0; }\n")
    endif()
    # A program like the tests, so that it is compiled with exactly their flags (-fPIE, not a
    # library's -fPIC): g++ refuses a precompiled header made with other code-model flags.
    add_executable(kf_test_pch "${source}")
    kf_warnings(kf_test_pch)
    kf_test_compile_options(kf_test_pch)
    target_link_libraries(kf_test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(kf_test_pch PRIVATE
      <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream>
      <functional> <map> <memory> <optional> <set> <sstream> <stdexcept> <string>
      <string_view> <vector>)
  endif()
  target_precompile_headers(${name} REUSE_FROM kf_test_pch)
endfunction()

# kf_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# A GoogleTest executable registered with CTest (one CTest entry per executable,
# so cross-compiled binaries run through CMAKE_CROSSCOMPILING_EMULATOR unchanged).
# Natively each test runs through fresh-tmp with <build folder>/<name>.tmp as its TMPDIR.
function(kf_add_test name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kf_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  kf_test_compile_options(${name})
  kf_test_precompiled_header(${name})
  if(NOT ARG_WORKING_DIRECTORY)
    set(ARG_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under Wine the temporary folder is the prefix's own, inside the build tree.
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  else()
    add_test(NAME ${name} COMMAND ${KF_FRESH_TMP} "${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp"
                                  $<TARGET_FILE:${name}> WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
  endif()
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  # The sanitize lane skips these tests (test preset sanitize), so it need not build them.
  if(KF_SANITIZE AND ARG_LABELS MATCHES "(^|;)(nosan|integration)(;|$)")
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# kf_add_fuzzer(<name> SOURCES ... LIBS ... [CORPUS <seed folder>]): only with KF_FUZZ (clang, libFuzzer).
function(kf_add_fuzzer name)
  if(NOT KF_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  # New inputs go to the first folder named, so the checked-in seeds stay as they are.
  set(work "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
  file(MAKE_DIRECTORY "${work}")
  set(seeds "")
  if(ARG_CORPUS)
    set(seeds "${ARG_CORPUS}")
  endif()
  add_dependencies(kf_fuzzers ${name})
  add_test(NAME ${name}_smoke
           COMMAND ${KF_FRESH_TMP} "${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp"
                   $<TARGET_FILE:${name}> -max_total_time=20 -rss_limit_mb=2048 "${work}" ${seeds})
  set_tests_properties(${name}_smoke PROPERTIES LABELS "fuzz")
endfunction()

# kf_version_resource(<target> <description>): the Windows version resource of a deliverable,
# with the project's version (the installer package compares file versions by it).
function(kf_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(KF_VERSION_FILE_TYPE VFT_APP)
  else()
    set(KF_VERSION_FILE_TYPE VFT_DLL)
  endif()
  set(KF_VERSION_DESCRIPTION "${description}")
  set(KF_VERSION_TARGET ${target})
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/KfVersion.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()
