// POSIX file choice: a prompt on the error stream and one line of input.
#include "platform/dialog.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/console.h"

namespace platform {

bool choose_file(const char* title, const char* /*filter_ext*/, const char* /*default_ext*/,
                 bool must_exist, std::string* name) {
  for (;;) {
    std::fprintf(stderr, "%s: ", title != nullptr ? title : "");
    std::fflush(stderr);
    std::string line;
    if (!read_line(&line) || line.empty()) return false;
    struct stat st;
    if (must_exist && (stat(line.c_str(), &st) != 0 || S_ISDIR(st.st_mode))) {
      // The dialog does not accept a missing file (a folder name only opens
      // the folder there); it asks again.
      std::fprintf(stderr, "%s\nFile not found.\n", line.c_str());
      continue;
    }
    *name = line;
    return true;
  }
}

}  // namespace platform
