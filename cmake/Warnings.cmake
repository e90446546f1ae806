# Compiler warnings for every target of the suite; errors when SUITE_WERROR.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wshadow -Wformat=2 -Wno-format-nonliteral)
  if(SUITE_WERROR)
    add_compile_options(-Werror)
  endif()
endif()

if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
