// The "--" options of the command line.
#include "base/long_options.h"

#include <cstdio>
#include <cstring>

#include "platform/console.h"

namespace {

bool starts_with(const char* text, const char* prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// An ON/OFF value after the name: none means on; "ON"/"on" and
// "OFF"/"off" as written; false for anything else.
bool on_off_value(const char* text, std::int32_t* value) {
  const char* eq = std::strchr(text, '=');
  if (eq == nullptr || eq[1] == '\0') {
    *value = 1;
    return true;
  }
  const char* v = eq + 1;
  if (std::strcmp(v, "ON") == 0 || std::strcmp(v, "on") == 0) {
    *value = 1;
    return true;
  }
  if (std::strcmp(v, "OFF") == 0 || std::strcmp(v, "off") == 0) {
    *value = 0;
    return true;
  }
  return false;
}

}  // namespace

// Of the named long options only --stream is built so far; every other
// name takes the path of an unknown one and is ignored with a message.
int apply_long_option(const char* text, Settings& s) {
  if (starts_with(text, "STR") || starts_with(text, "str")) return on_off_value(text, &s.stream) ? 0 : 1;
  std::printf("\nIllegal or incomplete minusminus option of \"--%s\" IGNORED\n", text);
  std::printf("Please check the option compatability and rerun if necessary\n");
  std::fflush(stdout);
  platform::pause_seconds(3);
  return 0;
}
