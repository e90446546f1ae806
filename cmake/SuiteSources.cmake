# suite_sources(<var> <dir>): the .cc files of a folder, tests left out.
function(suite_sources out dir)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cc)
  list(FILTER files EXCLUDE REGEX "_test\\.cc$")
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# suite_tests(<var> <dir>): the *_test.cc files of a folder.
function(suite_tests out dir)
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*_test.cc)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
