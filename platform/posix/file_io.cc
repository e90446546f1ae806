// POSIX file opening: inputs read-only and never blocking, outputs
// replaced rather than written through links.
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/path.h"
#include "platform/posix/path_at.h"

namespace platform {
namespace {

// O_NOATIME keeps the access time of evidence as it was; the system allows
// it only to the file's owner (or a privileged user) and on some file
// systems not at all.
int open_read_only(const PathAt& at, bool through_link) {
  const int kFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (through_link ? 0 : O_NOFOLLOW);
#ifdef O_NOATIME
  const int fd = openat(at.dir, at.name.c_str(), kFlags | O_NOATIME);
  if (fd >= 0 || (errno != EPERM && errno != EINVAL)) return fd;
#endif
  return openat(at.dir, at.name.c_str(), kFlags);
}

bool is_sole_regular_file(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// What stood at an output's name that the output could not be created at.
enum class Existing {
  kReused,     // a regular file with a single name, now open and empty
  kReplace,    // anything else but a directory: its name is to go
  kGone,       // nothing any more
  kDirectory,  // a directory: no output can be made there
  kFailed,     // a file of a single name that cannot be opened or emptied
};

// Looks at what stands at the name, and opens it only when it is a
// regular file of a single name (and empties it, or with `to_empty` says
// that it is still to be emptied): a FIFO or device is never opened (opening
// a device runs its driver, which may act: rewind a tape, arm a watchdog),
// and a file with other names (one of them an input, perhaps) is not
// emptied. The open follows no link and cannot block nor take a terminal,
// and what it opened is looked at again, in case the name was taken by
// something else in between; that is then closed untouched.
Existing open_existing(const PathAt& at, int* fd_out, bool* to_empty) {
  struct stat st;
  if (fstatat(at.dir, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Existing::kGone : Existing::kFailed;
  if (S_ISDIR(st.st_mode)) return Existing::kDirectory;
  if (!is_sole_regular_file(st)) return Existing::kReplace;
  const int fd = openat(at.dir, at.name.c_str(),
                        O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return Existing::kGone;
  if (fd < 0) {
    // A file without write permission, or the name taken meanwhile by a
    // link (O_NOFOLLOW), a directory, a FIFO without a reader, ...
    if (fstatat(at.dir, at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? Existing::kGone : Existing::kFailed;
    if (S_ISDIR(st.st_mode)) return Existing::kDirectory;
    return is_sole_regular_file(st) ? Existing::kFailed : Existing::kReplace;
  }
  Existing found = Existing::kReused;
  if (fstat(fd, &st) != 0) {
    found = Existing::kFailed;
  } else if (S_ISDIR(st.st_mode)) {
    found = Existing::kDirectory;
  } else if (!is_sole_regular_file(st)) {
    found = Existing::kReplace;
  } else if (st.st_size != 0) {
    if (to_empty != nullptr)
      *to_empty = true;
    else if (ftruncate(fd, 0) != 0)
      found = Existing::kFailed;
  }
  if (found != Existing::kReused) {
    close(fd);
    return found;
  }
  *fd_out = fd;
  return found;
}

// Puts the descriptor into a stream. (O_NONBLOCK, wanted so that an open
// cannot block, has no effect on the reads and writes of a regular file.)
std::FILE* to_stream(int fd, const char* mode) {
  std::FILE* f = fdopen(fd, mode);
  if (f == nullptr) close(fd);
  return f;
}

// create_output for the name `at` leads to.
std::FILE* create_at(const PathAt& at, bool text, bool* existed, bool* to_empty) {
  // Whether the name of the previous output was taken: a run over a tree it
  // has been run over before finds every name taken, and then opening what
  // is there first spares the exclusive open that would fail. Either order
  // ends the same way. (Per thread: the workers of a parallel run each
  // keep their own guess.)
  thread_local bool previous_taken = false;
  // A new file is made by the one exclusive open; what stands at the name
  // is looked at only when something does. A few rounds at most: something
  // may be put at the name again between removing the old thing and
  // creating the new file.
  for (int round = 0; round < 4; ++round) {
    int fd = -1;
    if (!previous_taken) {
      fd = openat(at.dir, at.name.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd >= 0) return to_stream(fd, text ? "w+" : "w+b");
      if (errno != EEXIST) return nullptr;
    }
    const Existing found = open_existing(at, &fd, to_empty);
    previous_taken = found != Existing::kGone;
    if (previous_taken) *existed = true;
    switch (found) {
      case Existing::kReused:
        return to_stream(fd, text ? "w+" : "w+b");
      case Existing::kReplace:
        // A link, a file with other names, a FIFO or a device: its name is
        // removed and a new file made in its place.
        if (unlinkat(at.dir, at.name.c_str(), 0) != 0 && errno != ENOENT) return nullptr;
        previous_taken = false;  // the next round creates
        break;
      case Existing::kGone:
        break;
      case Existing::kDirectory:
      case Existing::kFailed:
        return nullptr;
    }
  }
  return nullptr;
}

// The directories of an output tree (create_output_below) are held by
// O_PATH descriptors: they need no right but searching, and each level is
// opened with O_NOFOLLOW, so that a symbolic link put where a directory of
// the tree was expected is never followed.
constexpr int kTreeDirFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Opens the root of an output tree, making it and its missing parents
// when `make` asks; links in it are followed (its name is the user's).
int open_tree_root(const std::string& root, bool make) {
  PathAt at;
  int fd = resolve_path(root, &at) ? openat(at.dir, at.name.c_str(), kTreeDirFlags) : -1;
  if (fd >= 0 || errno != ENOENT || !make) return fd;
  for (std::size_t sep = root.find(kPathSep, 1);; sep = root.find(kPathSep, sep + 1)) {
    const std::string part = root.substr(0, sep);
    // (A part that exists already fails with EEXIST: the open below tells.)
    if (resolve_path(part, &at)) (void)mkdirat(at.dir, at.name.c_str(), 0777);
    if (sep == std::string::npos) break;
  }
  fd = resolve_path(root, &at) ? openat(at.dir, at.name.c_str(), kTreeDirFlags) : -1;
  return fd;
}

// Opens the directory `name` of the tree directory `parent`, never through
// a link; makes it first when it is missing and `make` asks.
int open_tree_level(int parent, const std::string& name, bool make) {
  if (name == "..") {  // would lead out of the tree
    errno = EINVAL;
    return -1;
  }
  const int fd = openat(parent, name.c_str(), kTreeDirFlags | O_NOFOLLOW);
  if (fd >= 0 || errno != ENOENT || !make) return fd;
  if (mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
  return openat(parent, name.c_str(), kTreeDirFlags | O_NOFOLLOW);
}

// The directory of the last output made below a root, kept open: the
// copies of one directory are made one after the other. One per thread:
// the workers of a parallel run each make their own copies.
struct TreeDir {
  std::string root;
  std::string dir;  // below root
  int fd = -1;
};
thread_local TreeDir g_tree_dir;

// A descriptor of the directory `dir` (relative, parts divided by the
// separator) below `root`, level by level from the root; made as needed
// when `make` asks. Reused while it is the same directory, unless `fresh`.
// -1 with errno set when a level cannot be had (a link among them).
int tree_directory(const std::string& root, const std::string& dir, bool make, bool fresh) {
  TreeDir& cached = g_tree_dir;
  if (!fresh && cached.fd >= 0 && cached.root == root && cached.dir == dir) return cached.fd;
  int fd = open_tree_root(root, make);
  std::size_t start = 0;
  while (fd >= 0 && start < dir.size()) {
    std::size_t end = dir.find(kPathSep, start);
    if (end == std::string::npos) end = dir.size();
    const std::string name = dir.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    const int next = open_tree_level(fd, name, make);
    const int saved = errno;
    close(fd);
    errno = saved;
    fd = next;
  }
  if (fd < 0) return -1;
  if (cached.fd >= 0) close(cached.fd);
  cached.root = root;
  cached.dir = dir;
  cached.fd = fd;
  return fd;
}

// Splits `relative` into its directory part and its last name.
void split_relative(const std::string& relative, std::string* dir, std::string* name) {
  const std::size_t sep = relative.rfind(kPathSep);
  *dir = sep == std::string::npos ? std::string() : relative.substr(0, sep);
  *name = sep == std::string::npos ? relative : relative.substr(sep + 1);
}

}  // namespace

std::FILE* open_input(const std::string& path, bool through_link) {
  PathAt at;
  if (path.empty() || !resolve_path(path, &at)) return nullptr;
  const int fd = open_read_only(at, through_link);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return to_stream(fd, "rb");
}

std::FILE* create_output(const std::string& path, bool text, bool* existed, bool* to_empty) {
  *existed = false;
  if (to_empty != nullptr) *to_empty = false;
  PathAt at;
  if (path.empty() || !resolve_path(path, &at)) return nullptr;
  return create_at(at, text, existed, to_empty);
}

std::FILE* create_output_below(const std::string& root, const std::string& relative,
                               bool* existed, bool* to_empty) {
  *existed = false;
  if (to_empty != nullptr) *to_empty = false;
  std::string dir, name;
  split_relative(relative, &dir, &name);
  if (root.empty() || name.empty() || name == "." || name == "..") return nullptr;
  // A directory kept open may have been removed since: then once more,
  // level by level from the root.
  for (int round = 0; round < 2; ++round) {
    const int dir_fd = tree_directory(root, dir, true, round > 0);
    if (dir_fd < 0) return nullptr;
    std::FILE* f = create_at(PathAt{dir_fd, name}, false, existed, to_empty);
    if (f != nullptr || errno != ENOENT) return f;
  }
  return nullptr;
}

bool remove_file_below(const std::string& root, const std::string& relative) {
  std::string dir, name;
  split_relative(relative, &dir, &name);
  if (root.empty() || name.empty()) return false;
  const int dir_fd = tree_directory(root, dir, false, false);
  return dir_fd >= 0 && unlinkat(dir_fd, name.c_str(), 0) == 0;
}

std::FILE* open_record(const std::string& path, bool* regular) {
  *regular = false;
  PathAt at;
  if (path.empty() || !resolve_path(path, &at)) return nullptr;
  // Looked at before it is opened: a FIFO is never opened (a writer waiting
  // on it would be let through), nor a block device.
  struct stat st;
  if (fstatat(at.dir, at.name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode) &&
      !S_ISCHR(st.st_mode))
    return nullptr;
  // O_NONBLOCK: whatever was put at the name meanwhile, the open returns at
  // once (a FIFO opened for reading and writing does not wait either).
  const int fd = openat(at.dir, at.name.c_str(),
                        O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISCHR(st.st_mode))) {
    close(fd);
    return nullptr;
  }
  *regular = S_ISREG(st.st_mode);
  // A device's writes would fail with EAGAIN where it is busy (a terminal);
  // a regular file's never do.
  if (!*regular) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return to_stream(fd, "a+b");
}

bool truncate_record(std::FILE* file, std::uint64_t length) {
  if (std::fflush(file) != 0) return false;
  if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  return ftruncate(fileno(file), static_cast<off_t>(length)) == 0;
}

void use_text_mode(std::FILE* file) { (void)file; }

bool empty_output(std::FILE* file) { return ftruncate(fileno(file), 0) == 0; }

void start_write_out(std::FILE* file, std::uint64_t offset, std::uint64_t length) {
#ifdef __linux__
  // Only a hint: its failure changes nothing, the close still writes.
  (void)sync_file_range(fileno(file), static_cast<off64_t>(offset),
                        static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)offset;
  (void)length;
#endif
}

std::FILE* open_file(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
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
