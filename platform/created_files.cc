// The registry of files this run has created: a set of full paths, so that
// later directory searches of the run do not take them as inputs.
#include <string>
#include <unordered_set>

#include "platform/dir_search.h"
#include "platform/path.h"

namespace platform {
namespace {

std::unordered_set<std::string>& registry() {
  static std::unordered_set<std::string> files;
  return files;
}

// The same file may be named through different but equivalent texts
// ("dir//a", "./dir/a", a different letter case on Windows); the key is the
// lexical full path, folded to one case where the file system ignores case.
std::string registry_key(const std::string& path) {
  std::string key = full_path(path);
  if (kPathsIgnoreCase) {
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return key;
}

}  // namespace

void note_created_file(const std::string& path) { registry().insert(registry_key(path)); }

bool is_created_file(const std::string& path) {
  if (registry().empty()) return false;
  return registry().count(registry_key(path)) != 0;
}

}  // namespace platform
