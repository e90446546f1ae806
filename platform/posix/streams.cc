// POSIX named streams: on an ntfs-3g volume the named data streams of a
// directory are its "user." extended attributes (ntfs-3g's default streams
// interface); the value size is the stream size.
#include "platform/streams.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/ntfs_volume.h"
#include "platform/posix/path_at.h"

namespace platform {
namespace {

constexpr char kUserPrefix[] = "user.";
constexpr std::size_t kUserPrefixLen = sizeof(kUserPrefix) - 1;

// An open directory, closed by the destructor.
struct OpenDir {
  int fd = -1;
  ~OpenDir() {
    if (fd >= 0) close(fd);
  }
};

// The names of the extended attributes of `fd`, each ending in '\0'; false
// when they cannot be read. The list is asked for again when it grew
// between the size query and the read.
bool attribute_names(int fd, std::vector<char>* names) {
  for (int tries = 0; tries < 8; ++tries) {
    const ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return false;
    names->assign(static_cast<std::size_t>(size) + 1, '\0');
    const ssize_t got = flistxattr(fd, names->data(), names->size());
    if (got >= 0) {
      names->resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

}  // namespace

StreamListing list_directory_streams(const std::string& dir, std::vector<StreamEntry>* streams) {
  streams->clear();
  PathAt at;
  if (!resolve_path(dir.empty() ? std::string(".") : dir, &at)) return StreamListing::kNotOpened;
  OpenDir d;
  d.fd = openat(at.dir, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (d.fd < 0) return StreamListing::kNotOpened;
  // The kernel's ntfs3 driver gives "user." attributes too, but they are
  // NTFS extended attributes ($EA), not named streams; it offers no way to
  // list streams, so nothing is listed there, as on any other volume.
  if (ntfs_driver_of_fd(d.fd) != NtfsDriver::kNtfs3g) return StreamListing::kComplete;

  std::vector<char> names;
  if (!attribute_names(d.fd, &names)) return StreamListing::kHeaderFailed;
  std::size_t pos = 0;
  while (pos < names.size()) {
    const char* attr = names.data() + pos;
    const std::size_t len = strnlen(attr, names.size() - pos);
    pos += len + 1;
    if (len <= kUserPrefixLen || std::strncmp(attr, kUserPrefix, kUserPrefixLen) != 0) continue;
    const std::string attr_name(attr, len);
    const ssize_t size = fgetxattr(d.fd, attr_name.c_str(), nullptr, 0);
    if (size < 0) {
      // A stream removed since the names were read is no longer there.
      if (errno == ENODATA) continue;
      return StreamListing::kHeaderFailed;
    }
    StreamEntry entry;
    entry.size = static_cast<std::uint64_t>(size);
    entry.name = ":" + attr_name.substr(kUserPrefixLen) + ":$DATA";
    entry.name_length = static_cast<std::uint32_t>(entry.name.size());
    streams->push_back(std::move(entry));
  }
  return StreamListing::kComplete;
}

PrivilegeStep enable_backup_privileges() { return PrivilegeStep::kDone; }

std::string stream_time_path(const std::string& dir, const std::string& cut_name) {
  (void)cut_name;
  return dir;
}

}  // namespace platform
