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

# suite_add_gtest(<name>): registers the GoogleTest binary <name> with CTest,
# its results kept in test-results/<name>.xml. The path is relative to the
# build directory, where the test runs: a Windows test binary under Wine
# does not take a POSIX absolute path as one.
function(suite_add_gtest name)
  add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:test-results/${name}.xml
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
