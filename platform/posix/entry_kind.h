// The kind of one directory entry as a Windows listing would show it, taken
// from the type that readdir gives where the file system gives one, with a
// stat only where that type does not settle it.
#ifndef PLATFORM_POSIX_ENTRY_KIND_H_
#define PLATFORM_POSIX_ENTRY_KIND_H_

#include <cstdint>

namespace platform {

/// kSkip: not reported (a link to a directory, a FIFO, socket or device, a
/// dangling link, an entry gone meanwhile). kUnreadable: the entry is
/// listed but cannot be looked at; its kind is unknown.
enum class EntryKind { kSkip, kDir, kFile, kUnreadable };

struct EntryInfo {
  EntryKind kind = EntryKind::kSkip;
  bool size_known = false;  ///< `size` holds the file's size
  std::uint64_t size = 0;
};

/// Classifies entry `name` of the directory open as `dir_fd` (or AT_FDCWD
/// with a path in `name`). `type` is the entry's d_type (DT_UNKNOWN where
/// the file system gives none). A directory or regular file known from
/// `type` costs no system call unless `want_size` asks for a file's size;
/// a link is followed by one stat (a link to a regular file is a file of
/// that file's size, anything else behind a link is skipped); DT_UNKNOWN
/// takes the stat of the entry itself, and one more for a link.
EntryInfo classify_entry(int dir_fd, const char* name, unsigned char type, bool want_size);

}  // namespace platform

#endif  // PLATFORM_POSIX_ENTRY_KIND_H_
