# The hardening a Debian package is expected to carry, in the optimised
# Linux builds: checked string and memory calls (_FORTIFY_SOURCE needs the
# optimiser), a guard on stack arrays, a read-only relocation table bound at
# start-up, and position-independent executables. SUITE_HARDEN turns it off.
option(SUITE_HARDEN "Hardened release builds on Linux (fortify, stack protector, relro, PIE)" ON)

if(SUITE_HARDEN AND NOT WIN32 AND NOT SUITE_SANITIZE AND NOT SUITE_TSAN AND NOT SUITE_FUZZ
   AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  add_link_options(-Wl,-z,relro,-z,now)
endif()
