#include "platform/posix/path_at.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/path.h"

namespace platform {
namespace {

// Paths up to this length go to the system as they are.
constexpr std::size_t kDirectLimit = PATH_MAX - 1;

// The directory that the last long path's name lives in, kept open: the
// files of one deep directory are opened one after the other.
struct CachedDir {
  std::string path;
  int fd = -1;
} g_cached;

// Opens directory `dir` piece by piece, each piece short enough for the
// system; O_PATH asks for no permission beyond searching the directories.
int open_long_dir(const std::string& dir) {
  int fd = AT_FDCWD;
  std::size_t pos = 0;
  if (!dir.empty() && dir[0] == kPathSep) {
    fd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    pos = 1;
  }
  while (pos < dir.size()) {
    // The longest run of whole components that fits.
    std::size_t end = dir.size();
    if (end - pos > kDirectLimit) {
      end = dir.rfind(kPathSep, pos + kDirectLimit);
      if (end == std::string::npos || end <= pos) {
        // One component longer than any path: the system refuses it.
        if (fd != AT_FDCWD) close(fd);
        errno = ENAMETOOLONG;
        return -1;
      }
    }
    const std::string piece = dir.substr(pos, end - pos);
    const int next = openat(fd, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int saved = errno;
    if (fd != AT_FDCWD) close(fd);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    fd = next;
    pos = end + 1;
  }
  if (fd == AT_FDCWD) fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

}  // namespace

bool resolve_path(const std::string& path, PathAt* at) {
  std::string p = path;
  while (p.size() > 1 && p.back() == kPathSep) p.pop_back();
  if (p.size() <= kDirectLimit) {
    at->dir = AT_FDCWD;
    at->name = p;
    return true;
  }
  const std::size_t sep = p.rfind(kPathSep);
  if (sep == std::string::npos) {
    // One component longer than any path: the system refuses it itself.
    at->dir = AT_FDCWD;
    at->name = p;
    return true;
  }
  std::string dir = p.substr(0, sep == 0 ? 1 : sep);
  if (g_cached.fd < 0 || g_cached.path != dir) {
    const int fd = open_long_dir(dir);
    if (fd < 0) return false;
    if (g_cached.fd >= 0) close(g_cached.fd);
    g_cached.fd = fd;
    g_cached.path = dir;
  }
  at->dir = g_cached.fd;
  at->name = p.substr(sep + 1);
  return true;
}

}  // namespace platform
