// The registry of files this run has created, so that later directory
// searches of the run do not take them as inputs. It holds the names made
// in each directory only as long as the run may still search that
// directory: the walk hands a directory back (forget_created_files) once
// it is done with it, so the registry's size follows the directories in
// work, not the number of copies the run makes.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/dir_search.h"
#include "platform/path.h"

namespace platform {
namespace {

using Names = std::unordered_set<std::string>;

std::unordered_map<std::string, Names>& registry() {
  static std::unordered_map<std::string, Names> dirs;
  return dirs;
}

void fold_case(std::string* text) {
  if (!kPathsIgnoreCase) return;
  for (char& c : *text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// The same file may be named through different but equivalent texts
// ("dir//a", "./dir/a", a different letter case on Windows); the key is the
// lexical full path, folded to one case where the file system ignores case,
// split into the directory (with its separator) and the name.
void split_key(const std::string& path, std::string* dir, std::string* name) {
  std::string key = full_path(path);
  fold_case(&key);
  const std::size_t sep = key.rfind(kPathSep);
  if (sep == std::string::npos) {
    dir->clear();
    *name = key;
    return;
  }
  dir->assign(key, 0, sep + 1);
  name->assign(key, sep + 1, std::string::npos);
}

}  // namespace

void note_created_file(const std::string& path) {
  std::string dir;
  std::string name;
  split_key(path, &dir, &name);
  registry()[dir].insert(name);
}

bool is_created_file(const std::string& path) {
  if (registry().empty()) return false;
  std::string dir;
  std::string name;
  split_key(path, &dir, &name);
  const auto found = registry().find(dir);
  return found != registry().end() && found->second.count(name) != 0;
}

void forget_created_files(const std::string& dir) {
  if (registry().empty()) return;
  std::string key = full_path(dir);
  fold_case(&key);
  if (key.empty() || key.back() != kPathSep) key += kPathSep;
  registry().erase(key);
}

}  // namespace platform
