// POSIX directory search: a sorted, filtered snapshot of one directory,
// taken when the search starts, stepped through like find first / find next.
#include "platform/dir_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/path.h"
#include "platform/posix/path_at.h"
#include "platform/wildcard.h"

namespace platform {

struct DirSearch::Impl {
  std::vector<DirEntry> entries;
  std::size_t next = 0;
  SearchFailure failure = SearchFailure::kNone;
};

namespace {

// Closes the directory stream (and with it its descriptor) on every way out.
class DirCloser {
 public:
  explicit DirCloser(DIR* dir) : dir_(dir) {}
  ~DirCloser() {
    if (dir_ != nullptr) closedir(dir_);
  }
  DirCloser(const DirCloser&) = delete;
  DirCloser& operator=(const DirCloser&) = delete;

 private:
  DIR* dir_;
};

// The kind of one directory entry as a Windows listing would show it.
// Links to directories are never followed, so a walk cannot loop; FIFOs,
// sockets, devices and dangling links are left out, since opening a FIFO
// would block the run.
// kUnreadable: the entry is listed but cannot be looked at (a directory
// that may be listed but not searched); its kind is unknown.
enum class Kind { kSkip, kDir, kFile, kUnreadable };

Kind classify(int dir_fd, const char* name, std::uint64_t* size) {
  struct stat st;
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? Kind::kSkip : Kind::kUnreadable;  // ENOENT: gone meanwhile
  if (S_ISDIR(st.st_mode)) return Kind::kDir;
  if (S_ISLNK(st.st_mode)) {
    if (fstatat(dir_fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode)) return Kind::kSkip;
  }
  if (!S_ISREG(st.st_mode)) return Kind::kSkip;
  *size = static_cast<std::uint64_t>(st.st_size);
  return Kind::kFile;
}

// The root of a mounted volume has no "." and ".." entries on Windows: its
// parent is on another device, or is the directory itself ("/").
bool is_mount_root(int dir_fd) {
  struct stat self;
  struct stat parent;
  if (fstat(dir_fd, &self) != 0 || fstatat(dir_fd, "..", &parent, 0) != 0) return false;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool entry_less(const DirEntry& a, const DirEntry& b) {
  if (ntfs_name_less(a.name, b.name)) return true;
  if (ntfs_name_less(b.name, a.name)) return false;
  // Names that differ only in letter case can live side by side on POSIX;
  // the byte order keeps their order reproducible.
  return a.name < b.name;
}

}  // namespace

DirSearch::DirSearch() : impl_(new Impl) {}
DirSearch::~DirSearch() = default;

void DirSearch::close() {
  impl_->failure = SearchFailure::kNone;
  impl_->entries.clear();
  impl_->entries.shrink_to_fit();
  impl_->next = 0;
}

bool DirSearch::start(const std::string& dir, const std::string& pattern) {
  close();

  // A pattern may carry directory parts of its own, as in find-first.
  std::string dir_text = dir;
  std::string name_pattern = pattern;
  std::size_t sep = pattern.rfind(kPathSep);
  if (sep != std::string::npos) {
    if (!dir_text.empty() && dir_text.back() != kPathSep) dir_text += kPathSep;
    dir_text += pattern.substr(0, sep + 1);
    name_pattern = pattern.substr(sep + 1);
  }
  std::string open_name = dir_text.empty() ? std::string(".") : dir_text;

  PathAt at;
  int fd = resolve_path(open_name, &at)
               ? openat(at.dir, at.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
               : -1;
  if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? SearchFailure::kMissing
                                                              : SearchFailure::kUnreadable);
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return fail(SearchFailure::kUnreadable);
  }
  DirCloser closer(stream);

  // The registry holds full paths; the directory's full path is made once.
  std::string full_dir = full_path(open_name);
  if (full_dir.empty() || full_dir.back() != kPathSep) full_dir += kPathSep;

  std::vector<DirEntry> found;
  for (;;) {
    errno = 0;
    struct dirent* ent = readdir(stream);
    if (ent == nullptr) {
      if (errno != 0) return fail(SearchFailure::kUnreadable);
      break;
    }
    std::string name(ent->d_name);
    if (name == "." || name == "..") continue;  // added below, in front
    // Cheap tests first: the name, then the registry, then the stat.
    if (!win_wildcard_match(name_pattern, name)) continue;
    if (is_created_file(full_dir + name)) continue;
    DirEntry entry;
    Kind kind = classify(fd, ent->d_name, &entry.size);
    if (kind == Kind::kUnreadable) return fail(SearchFailure::kUnreadable);
    if (kind == Kind::kSkip) continue;
    entry.is_dir = (kind == Kind::kDir);
    if (entry.is_dir) entry.size = 0;
    entry.name = std::move(name);
    found.push_back(std::move(entry));
  }
  std::sort(found.begin(), found.end(), entry_less);

  std::vector<DirEntry>& entries = impl_->entries;
  if (!is_mount_root(fd)) {
    for (const char* dot : {".", ".."}) {
      if (!win_wildcard_match(name_pattern, dot)) continue;
      DirEntry entry;
      entry.name = dot;
      entry.is_dir = true;
      entries.push_back(std::move(entry));
    }
  }
  entries.reserve(entries.size() + found.size());
  std::move(found.begin(), found.end(), std::back_inserter(entries));
  impl_->next = 0;
  if (entries.empty()) return fail(SearchFailure::kNoMatch);
  return true;
}

bool DirSearch::fail(SearchFailure why) {
  close();
  impl_->failure = why;
  return false;
}

SearchFailure DirSearch::failure() const { return impl_->failure; }

bool DirSearch::next(DirEntry* entry) {
  if (impl_->next >= impl_->entries.size()) return false;
  *entry = impl_->entries[impl_->next++];
  return true;
}

}  // namespace platform
