// The kind of one directory entry as a Windows listing would show it, taken
// from the type that readdir gives where the file system gives one, with a
// stat only where that type does not settle it.
#ifndef PLATFORM_POSIX_ENTRY_KIND_H_
#define PLATFORM_POSIX_ENTRY_KIND_H_

#include <cstdint>

namespace platform {

/// kSkip: not reported (a FIFO, socket or device, an entry gone meanwhile;
/// when links are followed, a link to a directory and a dangling link).
/// kLink: a symbolic link, not followed. kUnreadable: the entry is listed
/// but cannot be looked at; its kind is unknown.
enum class EntryKind { kSkip, kDir, kFile, kLink, kUnreadable };

struct EntryInfo {
  EntryKind kind = EntryKind::kSkip;
  bool size_known = false;  ///< `size` holds the file's size
  std::uint64_t size = 0;
};

/// Classifies entry `name` of the directory open as `dir_fd` (or AT_FDCWD
/// with a path in `name`). `type` is the entry's d_type (DT_UNKNOWN where
/// the file system gives none). A directory or regular file known from
/// `type` costs no system call unless `want_size` asks for a file's size.
/// With `follow_links`, a link is followed by one stat (a link to a regular
/// file is a file of that file's size, anything else behind a link is
/// skipped); without, it is kLink and nothing looks through it. DT_UNKNOWN
/// takes the lstat of the entry itself, and one more stat for a link that
/// is followed.
EntryInfo classify_entry(int dir_fd, const char* name, unsigned char type, bool want_size,
                         bool follow_links);

}  // namespace platform

#endif  // PLATFORM_POSIX_ENTRY_KIND_H_
