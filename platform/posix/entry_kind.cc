#include "platform/posix/entry_kind.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

EntryInfo file_of(const struct stat& st) {
  EntryInfo info;
  info.kind = EntryKind::kFile;
  info.size_known = true;
  info.size = static_cast<std::uint64_t>(st.st_size);
  return info;
}

EntryInfo kind_only(EntryKind kind) {
  EntryInfo info;
  info.kind = kind;
  return info;
}

// The target of a link: only a regular file counts. Links to directories
// are never followed, so that a walk cannot loop; whatever else a link
// leads to (nothing, a FIFO, a device) is left out like the thing itself.
EntryInfo follow_link(int dir_fd, const char* name) {
  struct stat st;
  if (fstatat(dir_fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return kind_only(EntryKind::kSkip);
  return file_of(st);
}

// The entry looked at by itself, as when the listing gives no type.
EntryInfo classify_by_stat(int dir_fd, const char* name, bool follow_links) {
  struct stat st;
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)  // ENOENT: gone meanwhile
    return kind_only(errno == ENOENT ? EntryKind::kSkip : EntryKind::kUnreadable);
  if (S_ISDIR(st.st_mode)) return kind_only(EntryKind::kDir);
  if (S_ISLNK(st.st_mode))
    return follow_links ? follow_link(dir_fd, name) : kind_only(EntryKind::kLink);
  // FIFOs, sockets and devices are never reported: opening a FIFO would
  // block the run.
  if (!S_ISREG(st.st_mode)) return kind_only(EntryKind::kSkip);
  return file_of(st);
}

}  // namespace

EntryInfo classify_entry(int dir_fd, const char* name, unsigned char type, bool want_size,
                         bool follow_links) {
  switch (type) {
    case DT_DIR:
      return kind_only(EntryKind::kDir);
    case DT_REG:
      if (!want_size) return kind_only(EntryKind::kFile);
      return classify_by_stat(dir_fd, name, follow_links);
    case DT_LNK:
      return follow_links ? follow_link(dir_fd, name) : kind_only(EntryKind::kLink);
    case DT_UNKNOWN:
      return classify_by_stat(dir_fd, name, follow_links);
    default:  // DT_FIFO, DT_SOCK, DT_CHR, DT_BLK and the like
      return kind_only(EntryKind::kSkip);
  }
}

}  // namespace platform
