// POSIX file opening: inputs read-only and never blocking, outputs
// replaced rather than written through links.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/posix/path_at.h"

namespace platform {
namespace {

// O_NOATIME keeps the access time of evidence as it was; the system allows
// it only to the file's owner (or a privileged user) and on some file
// systems not at all.
int open_read_only(const PathAt& at) {
  constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
#ifdef O_NOATIME
  const int fd = openat(at.dir, at.name.c_str(), kFlags | O_NOATIME);
  if (fd >= 0 || (errno != EPERM && errno != EINVAL)) return fd;
#endif
  return openat(at.dir, at.name.c_str(), kFlags);
}

bool is_sole_regular_file(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Opens the regular file with a single name that the last look found at
// the name and empties it; -1 when something else stands there now.
int reuse_sole_regular_file(const PathAt& at) {
  const int fd = openat(at.dir, at.name.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  // Checked again on the open file: the name may have changed hands.
  if (fstat(fd, &st) != 0 || !is_sole_regular_file(st) ||
      (st.st_size != 0 && ftruncate(fd, 0) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Puts the descriptor into a stream. (O_NONBLOCK, wanted for the open of
// an input only, has no effect on the reads of a regular file.)
std::FILE* to_stream(int fd, const char* mode) {
  std::FILE* f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

}  // namespace

std::FILE* open_input(const std::string& path) {
  PathAt at;
  if (path.empty() || !resolve_path(path, &at)) return nullptr;
  const int fd = open_read_only(at);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return to_stream(fd, "rb");
}

std::FILE* create_output(const std::string& path, bool text, bool* existed) {
  *existed = false;
  PathAt at;
  if (path.empty() || !resolve_path(path, &at)) return nullptr;
  // A few rounds at most: something may be put at the name again between
  // removing the old thing and creating the new file.
  for (int round = 0; round < 4; ++round) {
    struct stat st;
    int fd = -1;
    if (fstatat(at.dir, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return nullptr;
      fd = openat(at.dir, at.name.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd < 0 && errno != EEXIST) return nullptr;
    } else {
      *existed = true;
      if (S_ISDIR(st.st_mode)) return nullptr;
      // A link, a file with other names, a FIFO or a device is never
      // opened: its name is removed and a new file made in its place.
      if (!is_sole_regular_file(st)) {
        if (unlinkat(at.dir, at.name.c_str(), 0) != 0 && errno != ENOENT) return nullptr;
        continue;
      }
      fd = reuse_sole_regular_file(at);
    }
    if (fd >= 0) return to_stream(fd, text ? "w+" : "w+b");
  }
  return nullptr;
}

bool remove_file(const std::string& path) {
  PathAt at;
  return !path.empty() && resolve_path(path, &at) && unlinkat(at.dir, at.name.c_str(), 0) == 0;
}

void make_write_signals_failures() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
