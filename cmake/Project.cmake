# Shared build helpers: warnings for our own targets and one function per test executable.

# ts_warnings(target): strict warnings, errors in our own code.
function(ts_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
endfunction()

# ts_library(name ALIAS ns::name SOURCES ... ) is plain add_library + warnings; kept thin on purpose.
function(ts_library name)
  cmake_parse_arguments(A "SHARED" "" "SOURCES" ${ARGN})
  if(A_SHARED)
    add_library(${name} SHARED ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  ts_warnings(${name})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
endfunction()

# ts_name_test(test): gives a ctest test TS_TEST_NAME=<test> in its environment, which every
# process it starts inherits; `make test` (scripts/no-leftovers) names the test of a process
# that outlives its test by it. Every add_test is followed by it (ts_test calls it).
function(ts_name_test test)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "TS_TEST_NAME=${test}")
endfunction()

# ts_test(name SOURCES ... LIBS ... [GUI] [LABELS ...] [LOCKS ...] [TIMEOUT s])
# One test executable (GoogleTest) per folder; GUI tests run on the offscreen platform.
# Tests that name the same lock never run at the same time (e.g. tests that start or end
# processes by a shared executable name).
function(ts_test name)
  if(NOT TS_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS;LOCKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ts_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set(env "TS_SOURCE_DIR=${PROJECT_SOURCE_DIR};TS_BINARY_DIR=${CMAKE_BINARY_DIR};LC_ALL=C.UTF-8")
  if(A_GUI)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT}
    LABELS "${A_LABELS}")
  if(A_LOCKS)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${A_LOCKS}")
  endif()
  ts_name_test(${name})
endfunction()

# ts_add_subdirs(): adds every direct subfolder that has a CMakeLists.txt, so that tools,
# benchmarks, fuzz targets and end-to-end tests of different layers live side by side.
function(ts_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND
       EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# ts_tool(name SOURCES ... LIBS ...): a command-line program in build/bin.
function(ts_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ts_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
endfunction()

# ts_tool_translations(name): the tool's texts in Chinese, translations/NAME_zh_CN.ts and
# NAME_zh_TW.ts beside its CMakeLists.txt, built to .qm and embedded under :/i18n, where
# ts::cli_translation (tools/translation) reads them.
function(ts_tool_translations name)
  find_package(Qt6 QUIET COMPONENTS LinguistTools)
  if(Qt6LinguistTools_FOUND)
    qt_add_translations(${name} TS_FILES
      ${CMAKE_CURRENT_SOURCE_DIR}/translations/${name}_zh_CN.ts
      ${CMAKE_CURRENT_SOURCE_DIR}/translations/${name}_zh_TW.ts
      RESOURCE_PREFIX /i18n)
  else()
    message(WARNING "Qt6 LinguistTools missing: ${name} is built without Chinese")
  endif()
endfunction()

# ts_bench(name SOURCES ... LIBS ...): a benchmark program in build/bench; `make bench` runs
# every program there, and each prints its figures as `name: value` lines.
function(ts_bench name)
  if(NOT TS_BENCH)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  ts_warnings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# ts_fuzz(name SOURCES ... LIBS ...): a libFuzzer target in build-fuzz/fuzz (fuzz preset only).
function(ts_fuzz name)
  if(NOT TS_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  # `fuzz_targets` builds them all and only what they need (scripts/fuzz).
  if(NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
  endif()
  add_dependencies(fuzz_targets ${name})
endfunction()
