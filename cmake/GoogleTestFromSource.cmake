# GoogleTest compiled for the target of a cross build, from the sources that
# Debian's googletest package installs. Gives GTest::gtest and
# GTest::gtest_main, and lets every later find_package(GTest) find them, so
# the test folders read the same for native and cross builds.
set(SUITE_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS ${SUITE_GTEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources not found in ${SUITE_GTEST_SOURCE_DIR}; "
                      "run tools/install-windows-deps.sh")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${SUITE_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main)
  # Its code is not held to the suite's warning rules.
  target_compile_options(${t} PRIVATE -Wno-error)
  add_library(GTest::${t} ALIAS ${t})
endforeach()

# A package configuration that only says "found": the targets exist already.
set(suite_gtest_config_dir ${CMAKE_BINARY_DIR}/gtest-config)
file(WRITE ${suite_gtest_config_dir}/GTestConfig.cmake
     "# Written by the build: GoogleTest is built from source in this tree.\n"
     "set(GTest_FOUND TRUE)\n")
file(WRITE ${suite_gtest_config_dir}/GTestConfigVersion.cmake
     "set(PACKAGE_VERSION 1.12.1)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
set(GTest_DIR ${suite_gtest_config_dir} CACHE PATH "GoogleTest package configuration" FORCE)
