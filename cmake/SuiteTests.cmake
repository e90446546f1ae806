# Test binaries: built by the target suite_tests (what `make test` builds),
# never by the default target, and kept out of bin/, where only the
# programs live. Each GoogleTest binary writes its results as XML into
# test-results/, which tools/run-tests.sh reads for the summary of skipped
# cases.
set(SUITE_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests/bin)
set(SUITE_TEST_RESULTS_DIR ${CMAKE_BINARY_DIR}/test-results)
if(NOT TARGET suite_tests)
  add_custom_target(suite_tests)
endif()

# suite_test_executable(<name> <source>...): a test binary outside the
# default build, run by CTest.
function(suite_test_executable name)
  add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_TEST_BIN_DIR})
  add_dependencies(suite_tests ${name})
endfunction()

# A bare test build (SUITE_HIDE_OPTIONAL) pretends that the optional test
# packages of tools/packages.txt are missing: it does not look for their
# libraries, and its tests run with a PATH that lacks their commands. Every
# test that needs one must then build and skip, saying which.
if(SUITE_HIDE_OPTIONAL)
  set(SUITE_HIDDEN_PATH ${CMAKE_BINARY_DIR}/path-without-optional-packages)
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/hide-packages.sh ${SUITE_HIDDEN_PATH}
                  RESULT_VARIABLE hide_result)
  if(NOT hide_result EQUAL 0)
    message(FATAL_ERROR "tools/hide-packages.sh failed: ${hide_result}")
  endif()
endif()

# suite_test_environment(<test>): the environment the test runs in (the
# PATH without the optional packages' commands in a bare build).
function(suite_test_environment name)
  if(SUITE_HIDE_OPTIONAL)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "PATH=${SUITE_HIDDEN_PATH}")
  endif()
endfunction()

# suite_add_gtest(<name>): registers the GoogleTest binary <name> with CTest,
# its results kept in test-results/<name>.xml. The path is relative to the
# build directory, where the test runs: a Windows test binary under Wine
# does not take a POSIX absolute path as one.
function(suite_add_gtest name)
  add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:test-results/${name}.xml
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  suite_test_environment(${name})
endfunction()
