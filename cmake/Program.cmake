# suite_program(<target> <description>): what each of the three programs
# carries: its version (SUITE_VERSION, printed by --version) and, in the
# Windows build, a version resource with the same version, the product
# name, the description and the copyright, which Windows shows in the
# file's properties and inventory tools read.
set(SUITE_PRODUCT_NAME "text-suite")
set(SUITE_COPYRIGHT "Copyright (c) 2026 the text-suite developers")

function(suite_program target description)
  target_compile_definitions(${target} PRIVATE SUITE_VERSION="${PROJECT_VERSION}")
  if(WIN32)
    set(SUITE_RC_NAME ${target})
    set(SUITE_RC_DESCRIPTION ${description})
    set(rc ${CMAKE_BINARY_DIR}/resources/${target}.rc)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
  endif()
endfunction()
