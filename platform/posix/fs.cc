// POSIX file-system, volume and environment queries.
#include "platform/fs.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/posix/ntfs_volume.h"
#include "platform/posix/path_at.h"

namespace platform {
namespace {

// stat follows symbolic links, so a link to a regular file counts, while a directory of the same
// name does not; find_help_file relies on this to skip directories.
bool is_regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty directory yields the bare name, which is then relative to the current directory; a
// trailing separator is not doubled, so "/a/" and "/a" both give "/a/x" for "x".
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == kPathSep) return dir + name;
  return dir + kPathSep + name;
}

}  // namespace

bool path_exists(const std::string& path) {
  // lstat: a dangling link is something that a new file would collide with.
  struct stat st;
  // An empty path is refused before lstat is called.
  return !path.empty() && lstat(path.c_str(), &st) == 0;
}

// Unlike path_exists, stat follows links: a link to a directory counts, and a dangling link is
// false.
bool is_directory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool file_identity(const std::string& path, FileIdentity* id) {
  PathAt at;
  struct stat st;
  // fstatat with flags 0 follows a final link, so a link and its target give the same volume and
  // index pair, as do two hard links to one file.
  if (path.empty() || !resolve_path(path, &at) || fstatat(at.dir, at.name.c_str(), &st, 0) != 0)
    return false;
  id->volume = static_cast<std::uint64_t>(st.st_dev);
  id->index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

// 0777 is narrowed by the process umask; the call fails when the path exists or its parent is
// missing.
bool make_directory(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool truncate_file(const std::string& path, std::uint64_t length) {
  // Cast to off_t, a larger length would go negative, so it is refused here and truncate is never
  // called.
  if (length > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return false;
  return truncate(path.c_str(), static_cast<off_t>(length)) == 0;
}

bool disk_free_bytes(const std::string& root, std::uint64_t* bytes) {
  struct statvfs vfs;
  if (statvfs(root.empty() ? "." : root.c_str(), &vfs) != 0) return false;
  // f_bfree counts units of f_frsize; f_bsize stands in when f_frsize is reported as zero. f_bfree
  // includes the blocks reserved for root, unlike f_bavail.
  std::uint64_t block = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  *bytes = static_cast<std::uint64_t>(vfs.f_bfree) * block;
  return true;
}

int volume_kind(const std::string& path) {
  const char* p = path.empty() ? "." : path.c_str();
  // The NTFS check runs first; when statfs fails, both checks come back negative and the result is
  // 1.
  if (ntfs_driver_of_path(p) != NtfsDriver::kNone) return 2;
  if (is_fat_volume(p)) return 4;
  return 1;
}

bool volume_serial(const std::string& path, std::uint32_t* serial) {
  struct statfs fs;
  if (statfs(path.empty() ? "." : path.c_str(), &fs) != 0) return false;
  int halves[2];
  static_assert(sizeof(halves) == sizeof(fs.f_fsid), "fsid is two ints");
  // f_fsid is copied byte for byte into two ints rather than read through its members.
  std::memcpy(halves, &fs.f_fsid, sizeof(halves));
  // The first half is the low 32 bits of the NTFS serial under ntfs3, which
  // is what Windows shows; an id of zero means the file system gives none.
  std::uint32_t low = static_cast<std::uint32_t>(halves[0]);
  std::uint32_t high = static_cast<std::uint32_t>(halves[1]);
  if (low == 0 && high == 0) return false;
  *serial = low != 0 ? low : high;
  return true;
}

bool computer_name(std::string* name) {
  std::vector<char> buf(256);
  for (;;) {
    // gethostname may truncate a long name without a terminator, so success also needs a NUL
    // inside the buffer.
    if (gethostname(buf.data(), buf.size()) == 0 &&
        std::memchr(buf.data(), '\0', buf.size()) != nullptr) {
      break;
    }
    // Sizes run 256, 512 and so on up to 65536, so there are at most nine attempts.
    if (buf.size() >= 65536) return false;
    buf.resize(buf.size() * 2);
  }
  if (buf[0] == '\0') return false;
  *name = buf.data();
  return true;
}

bool find_help_file(const std::string& file_name, std::string* full) {
  if (file_name.empty()) return false;
  // A name holding a separator is taken as a path relative to the current directory and is never
  // searched for.
  if (file_name.find(kPathSep) != std::string::npos) {
    if (!is_regular_file(file_name)) return false;
    *full = full_path(file_name);
    return true;
  }
  // Search order: the program's directory, then the current directory, then each PATH entry in
  // turn; the first regular file found wins.
  std::vector<std::string> dirs;
  std::string program = program_path(nullptr);
  std::string::size_type sep = program.rfind(kPathSep);
  // sep + 1 keeps the trailing separator, which join then leaves as it is.
  if (sep != std::string::npos) dirs.push_back(program.substr(0, sep + 1));
  dirs.push_back(current_directory());
  const char* path_var = std::getenv("PATH");
  if (path_var != nullptr) {
    std::string list(path_var);
    std::string::size_type start = 0;
    for (;;) {
      std::string::size_type colon = list.find(':', start);
      // "/a::/b" yields "/a", "" and "/b"; the empty entry becomes ".".
      std::string dir = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      dirs.push_back(dir.empty() ? std::string(".") : dir);  // empty entry: current directory
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  for (const std::string& dir : dirs) {
    // current_directory gives an empty string when getcwd fails, and such an entry is skipped.
    if (dir.empty()) continue;
    std::string candidate = join(dir, file_name);
    if (is_regular_file(candidate)) {
      *full = full_path(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace platform
