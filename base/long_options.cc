// The "--" options of the command line.
#include "base/long_options.h"

#include <cstdio>

#include "platform/console.h"

// The named long options (append, accounting, exclude, output, ...) are
// not built yet: until they are, every name takes the path of an unknown
// one and is ignored with a message.
int apply_long_option(const char* text, Settings& s) {
  (void)s;
  std::printf("\nIllegal or incomplete minusminus option of \"--%s\" IGNORED\n", text);
  std::printf("Please check the option compatability and rerun if necessary\n");
  std::fflush(stdout);
  platform::pause_seconds(3);
  return 0;
}
