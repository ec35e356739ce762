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

# kf_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...])
# A GoogleTest executable registered with CTest (one CTest entry per executable,
# so cross-compiled binaries run through CMAKE_CROSSCOMPILING_EMULATOR unchanged).
# Natively each test runs through fresh-tmp with <build folder>/<name>.tmp as its TMPDIR.
function(kf_add_test name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kf_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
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
