# Cross build: the end-to-end tests are built for the build machine (a
# project of their own, cmake/e2e_host) and run the target's programs
# through the emulator given as SUITE_RUNNER.
include(ExternalProject)

set(e2e_host_args -DSUITE_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DCMAKE_BUILD_TYPE=RelWithDebInfo
                  -DSUITE_VERSION=${PROJECT_VERSION}
                  -DSUITE_WERROR=${SUITE_WERROR} -DSUITE_E2E_TARGET_WINDOWS=${WIN32})
set(e2e_host_deps)
foreach(prog STRIPTAG colsift repsift)
  if(TARGET ${prog})
    string(TOUPPER ${prog} upper)
    list(APPEND e2e_host_args -DSUITE_${upper}_EXE=$<TARGET_FILE:${prog}>)
    list(APPEND e2e_host_deps ${prog})
  endif()
endforeach()

ExternalProject_Add(e2e_host
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/e2e_host
  BINARY_DIR ${CMAKE_BINARY_DIR}/e2e_host
  CMAKE_ARGS ${e2e_host_args}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  EXCLUDE_FROM_ALL ON
  DEPENDS ${e2e_host_deps})
add_dependencies(suite_tests e2e_host)

add_test(NAME e2e_test COMMAND ${CMAKE_BINARY_DIR}/e2e_host/e2e_test
                               --gtest_output=xml:${SUITE_TEST_RESULTS_DIR}/e2e_test.xml)
set_tests_properties(e2e_test PROPERTIES
                     ENVIRONMENT "SUITE_RUNNER=${CMAKE_CROSSCOMPILING_EMULATOR}")
