// Path rules that do not touch the operating system; both platforms use
// them with their own separator and case rule.
#include <cstddef>
#include <string>

#include "platform/path.h"

namespace platform {
namespace {

// Windows accepts '/' beside its own separator everywhere a path is split.
bool is_separator(char c) { return c == kPathSep || (kPathSep == '\\' && c == '/'); }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_option_char(char c) {
  // On POSIX '/' begins every absolute path, so it cannot begin an option.
  return c == '-' || c == '+' || (kPathSep == '\\' && c == '/');
}

bool has_drive_letter(const std::string& path) {
  if (kPathSep != '\\' || path.size() < 2 || path[1] != ':') return false;
  char c = path[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

PathParts split_path(const std::string& path) {
  PathParts parts;
  std::size_t start = 0;
  if (has_drive_letter(path)) {
    parts.drive = path.substr(0, 2);
    start = 2;
  }
  std::size_t file_start = start;
  for (std::size_t i = start; i < path.size(); ++i) {
    if (is_separator(path[i])) file_start = i + 1;
  }
  parts.dir = path.substr(start, file_start - start);
  std::string file = path.substr(file_start);
  std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    parts.name = file;
  } else {
    parts.name = file.substr(0, dot);
    parts.ext = file.substr(dot);
  }
  return parts;
}

std::string path_below_root(const std::string& full) {
  std::string rest = full;
  if (kPathSep == '\\') {
    // The long and device forms: "\\?\UNC\server\share\", "\\?\C:\", "\\.\C:\".
    if (rest.compare(0, 8, "\\\\?\\UNC\\") == 0)
      rest.erase(0, 8);
    else if (rest.compare(0, 4, "\\\\?\\") == 0 || rest.compare(0, 4, "\\\\.\\") == 0)
      rest.erase(0, 4);
  }
  if (has_drive_letter(rest)) {
    // "C:\a" and "c:a" both give "C\a": a rerun maps the same way.
    const char drive = rest[0] >= 'a' && rest[0] <= 'z' ? static_cast<char>(rest[0] - 'a' + 'A')
                                                        : rest[0];
    const std::size_t after = rest.size() > 2 && is_separator(rest[2]) ? 3 : 2;
    return std::string(1, drive) + kPathSep + rest.substr(after);
  }
  // The root's separator, or a UNC path's two.
  std::size_t start = 0;
  while (start < rest.size() && is_separator(rest[start])) ++start;
  return rest.substr(start);
}

bool same_path(const std::string& a, const std::string& b) {
  if (!kPathsIgnoreCase) return a == b;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

}  // namespace platform
