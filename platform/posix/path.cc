// POSIX paths: current directory, lexical full paths, the program's file.
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/path.h"

namespace platform {

std::string current_directory() {
  std::vector<char> buf(256);
  for (;;) {
    if (getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
    if (errno != ERANGE) return std::string();
    buf.resize(buf.size() * 2);
  }
}

std::string full_path(const std::string& path) {
  std::string joined;
  if (!path.empty() && path[0] == kPathSep) {
    joined = path;
  } else {
    std::string cwd = current_directory();
    if (cwd.empty()) {
      // Without a current directory the path can only be folded as it is.
      joined = path;
    } else {
      joined = cwd;
      joined += kPathSep;
      joined += path;
    }
  }
  bool absolute = !joined.empty() && joined[0] == kPathSep;

  // Fold the components; ".." above the root stays at the root (and above
  // the start of a relative remainder it is kept).
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i < joined.size()) {
    std::size_t next = joined.find(kPathSep, i);
    if (next == std::string::npos) next = joined.size();
    std::string part = joined.substr(i, next - i);
    i = next + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }

  std::string result;
  if (absolute) result += kPathSep;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) result += kPathSep;
    result += parts[k];
  }
  if (!path.empty() && path.back() == kPathSep && !result.empty() && result.back() != kPathSep) {
    result += kPathSep;
  }
  if (result.empty()) result = absolute ? std::string(1, kPathSep) : std::string(".");
  return result;
}

std::string program_path(const char* argv0) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) break;
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
  return full_path(argv0 != nullptr ? std::string(argv0) : std::string());
}

}  // namespace platform
