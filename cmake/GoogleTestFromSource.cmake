# GoogleTest compiled for the target of a cross build, from the sources that
# Debian's googletest package installs; gives GTest::gtest and GTest::gtest_main
# as find_package(GTest) does natively.
set(SUITE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${SUITE_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${SUITE_GTEST_SOURCE_DIR}; "
                      "install the googletest package (tools/install-windows-deps.sh)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SUITE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its code is not held to the suite's warning rules.
foreach(t gtest gtest_main)
  target_compile_options(${t} PRIVATE -Wno-error)
  add_library(GTest::${t} ALIAS ${t})
endforeach()
