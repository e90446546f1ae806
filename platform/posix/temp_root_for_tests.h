// For the POSIX platform tests: a fresh directory of their own under the
// temporary directory, and its removal.
#ifndef PLATFORM_POSIX_TEMP_ROOT_FOR_TESTS_H_
#define PLATFORM_POSIX_TEMP_ROOT_FOR_TESTS_H_

#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

/// Makes a new directory $TMPDIR/<prefix>XXXXXX (/tmp without TMPDIR);
/// returns its path ending in '/', or "" when it cannot be made.
inline std::string make_temp_root(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string templ =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return "";
  return std::string(buf.data()) + "/";
}

/// Removes `root` and all below it, after giving back the permissions a
/// test took away; false when that fails.
inline bool remove_temp_root(const std::string& root) {
  if (root.empty()) return true;
  const std::string cmd = "chmod -R u+rwx '" + root + "' 2>/dev/null; rm -rf '" + root + "'";
  return std::system(cmd.c_str()) == 0;
}

}  // namespace platform

#endif  // PLATFORM_POSIX_TEMP_ROOT_FOR_TESTS_H_
