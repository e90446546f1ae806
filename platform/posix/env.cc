// Environment look-ups: the C run-time's environment, as the system gives it.
#include <cstdlib>
#include <string>

#include "platform/fs.h"

namespace platform {

bool get_env(const char* name, std::string* value) {
  const char* v = std::getenv(name);
  if (v == nullptr) return false;
  *value = v;
  return true;
}

}  // namespace platform
