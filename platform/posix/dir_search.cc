// POSIX directory search: a sorted, filtered snapshot of one directory,
// taken once and stepped through like find first / find next, by the walk
// (every entry) and by any number of pattern searches.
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
#include "platform/posix/entry_kind.h"
#include "platform/posix/path_at.h"
#include "platform/wildcard.h"

namespace platform {

namespace {

// One entry of the snapshot. A regular file known from the listing's type
// has no size yet; a search that wants it stats the file then. What is
// not reported (a FIFO, a device, a link to a directory, ...) is kept by
// name: the run may put a file there before a later pattern's search.
struct ListedEntry {
  std::string name;
  bool reported = true;
  bool is_dir = false;
  bool is_link = false;  // a symbolic link, not followed
  bool size_known = false;
  std::uint64_t size = 0;
};

// The snapshot of one directory.
struct Snapshot {
  std::string prefix;    // the directory as given, ending in the separator
  std::string full_dir;  // its full path, ending in the separator: registry keys
  std::vector<ListedEntry> entries;  // "." and ".." first, the rest sorted
  Links links = Links::kFollowToFiles;
  std::size_t next = 0;
  SearchFailure failure = SearchFailure::kNone;
};

}  // namespace

struct DirListing::Impl : Snapshot {};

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

// What one look at the directory itself tells.
struct DirFacts {
  // The root of a mounted volume has no "." and ".." entries on Windows:
  // its parent is on another device, or is the directory itself ("/").
  bool mount_root = false;
  // Its entries can be looked at (it may be listed yet not searched).
  bool searchable = true;
};

DirFacts look_at_directory(int dir_fd) {
  DirFacts facts;
  struct stat self;
  struct stat parent;
  if (fstatat(dir_fd, "..", &parent, 0) != 0) {
    // ".." is looked up in the directory like any entry: when that is
    // refused, so is the look at every entry, whatever its listed type.
    facts.searchable = errno == ENOENT;
    return facts;
  }
  if (fstat(dir_fd, &self) != 0) return facts;
  facts.mount_root = self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
  return facts;
}

bool entry_less(const ListedEntry& a, const ListedEntry& b) {
  if (ntfs_name_less(a.name, b.name)) return true;
  if (ntfs_name_less(b.name, a.name)) return false;
  // Names that differ only in letter case can live side by side on POSIX;
  // the byte order keeps their order reproducible.
  return a.name < b.name;
}

unsigned char type_of(const struct dirent* ent) {
#ifdef _DIRENT_HAVE_D_TYPE
  return ent->d_type;
#else
  (void)ent;
  return DT_UNKNOWN;
#endif
}

std::string with_separator(std::string dir) {
  if (dir.empty() || dir.back() != kPathSep) dir += kPathSep;
  return dir;
}

// Opens a directory to be read. O_NOATIME keeps its access time as it was
// (reading a directory sets it otherwise); the system allows it only to the
// directory's owner (or a privileged user) and on some file systems not at
// all.
int open_directory(const PathAt& at) {
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#ifdef O_NOATIME
  const int fd = openat(at.dir, at.name.c_str(), kFlags | O_NOATIME);
  if (fd >= 0 || (errno != EPERM && errno != EINVAL)) return fd;
#endif
  return openat(at.dir, at.name.c_str(), kFlags);
}

// Reads the directory `open_name` into `listing`. With a `pattern` (a
// search for one pattern) only the matching entries that are reported are
// kept, files the run created are passed over before any stat, and file
// sizes are taken; without one every entry is kept (those not reported by
// name only), sizes only where a stat was needed anyway. kNone, or why
// nothing can be reported. Links are treated as listing->links says.
SearchFailure read_directory(const std::string& open_name, const std::string* pattern,
                             Snapshot* listing) {
  PathAt at;
  int fd = resolve_path(open_name, &at) ? open_directory(at) : -1;
  if (fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? SearchFailure::kMissing
                                               : SearchFailure::kUnreadable;
  }
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    ::close(fd);
    return SearchFailure::kUnreadable;
  }
  DirCloser closer(stream);

  // The registry holds full paths; the directory's full path is made once.
  listing->prefix = with_separator(open_name);
  listing->full_dir = with_separator(full_path(open_name));

  std::vector<ListedEntry> found;
  bool any_listed = false;  // an entry that is to be looked at
  for (;;) {
    errno = 0;
    struct dirent* ent = readdir(stream);
    if (ent == nullptr) {
      if (errno != 0) return SearchFailure::kUnreadable;
      break;
    }
    std::string name(ent->d_name);
    if (name == "." || name == "..") continue;  // added below, in front
    // Cheap tests first: the name, then the registry, then any stat.
    if (pattern != nullptr) {
      if (!win_wildcard_match(*pattern, name)) continue;
      if (is_created_file(listing->full_dir + name)) continue;
    }
    any_listed = true;
    const EntryInfo info = classify_entry(fd, ent->d_name, type_of(ent), pattern != nullptr,
                                          listing->links == Links::kFollowToFiles);
    if (info.kind == EntryKind::kUnreadable) return SearchFailure::kUnreadable;
    if (info.kind == EntryKind::kSkip && pattern != nullptr) continue;
    ListedEntry entry;
    entry.name = std::move(name);
    entry.reported = info.kind != EntryKind::kSkip;
    entry.is_dir = info.kind == EntryKind::kDir;
    entry.is_link = info.kind == EntryKind::kLink;
    entry.size_known = entry.is_dir || entry.is_link || info.size_known;
    entry.size = entry.is_dir || entry.is_link ? 0 : info.size;
    found.push_back(std::move(entry));
  }
  const DirFacts facts = look_at_directory(fd);
  // A directory that may be listed but not searched: its entries cannot be
  // looked at, even where the listing's types spared the stat.
  if (any_listed && !facts.searchable) return SearchFailure::kUnreadable;
  std::sort(found.begin(), found.end(), entry_less);

  std::vector<ListedEntry>& entries = listing->entries;
  entries.clear();
  if (!facts.mount_root) {
    for (const char* dot : {".", ".."}) {
      if (pattern != nullptr && !win_wildcard_match(*pattern, dot)) continue;
      ListedEntry entry;
      entry.name = dot;
      entry.is_dir = true;
      entry.size_known = true;
      entries.push_back(std::move(entry));
    }
  }
  entries.reserve(entries.size() + found.size());
  std::move(found.begin(), found.end(), std::back_inserter(entries));
  listing->next = 0;
  for (const ListedEntry& e : entries) {
    if (e.reported) return SearchFailure::kNone;
  }
  return SearchFailure::kNoMatch;
}

// An entry of the listing looked at again: it may have changed or gone
// since.
EntryInfo look_again(const std::string& path, Links links) {
  PathAt at;
  if (!resolve_path(path, &at)) {
    EntryInfo info;
    info.kind = errno == ENOENT ? EntryKind::kSkip : EntryKind::kUnreadable;
    return info;
  }
  return classify_entry(at.dir, at.name.c_str(), DT_UNKNOWN, true, links == Links::kFollowToFiles);
}

// Splits the directory parts a pattern may carry (as find-first allows)
// from its name part; returns the directory to open.
std::string split_pattern(const std::string& dir, const std::string& pattern,
                          std::string* name_pattern) {
  std::string dir_text = dir;
  *name_pattern = pattern;
  std::size_t sep = pattern.rfind(kPathSep);
  if (sep != std::string::npos) {
    if (!dir_text.empty() && dir_text.back() != kPathSep) dir_text += kPathSep;
    dir_text += pattern.substr(0, sep + 1);
    *name_pattern = pattern.substr(sep + 1);
  }
  return dir_text.empty() ? std::string(".") : dir_text;
}

// The entries of `from` that `pattern` (all when nullptr) matches, files
// the run has created by now left out, looked at again as `recheck` says.
SearchFailure select_entries(const Snapshot& from, const std::string* pattern,
                             DirSearch::Recheck recheck, std::vector<DirEntry>* out) {
  const bool all = recheck == DirSearch::Recheck::kAll;
  for (const ListedEntry& e : from.entries) {
    if (!e.reported && !all) continue;
    if (pattern != nullptr && !win_wildcard_match(*pattern, e.name)) continue;
    // Earlier patterns of the run may have made files since the listing
    // was read: they are not inputs.
    if (!e.is_dir && is_created_file(from.full_dir + e.name)) continue;
    DirEntry entry;
    entry.name = e.name;
    entry.is_dir = e.is_dir;
    entry.is_link = e.is_link;
    entry.size = e.size;
    // (The run never changes a directory entry.)
    if (!e.is_dir && (all || (recheck == DirSearch::Recheck::kSizes && !e.size_known))) {
      const EntryInfo info = look_again(from.prefix + e.name, from.links);
      if (info.kind == EntryKind::kUnreadable) return SearchFailure::kUnreadable;
      if (info.kind == EntryKind::kSkip) continue;
      entry.is_dir = info.kind == EntryKind::kDir;
      entry.is_link = info.kind == EntryKind::kLink;
      entry.size = entry.is_dir || entry.is_link ? 0 : info.size;
    }
    out->push_back(std::move(entry));
  }
  return out->empty() ? SearchFailure::kNoMatch : SearchFailure::kNone;
}

}  // namespace

DirListing::DirListing() : impl_(new Impl) {}
DirListing::~DirListing() = default;

bool DirListing::read(const std::string& dir, Links links) {
  impl_.reset(new Impl);
  impl_->links = links;
  impl_->failure = read_directory(dir.empty() ? std::string(".") : dir, nullptr, impl_.get());
  if (impl_->failure == SearchFailure::kNone) return true;
  impl_->entries.clear();
  return false;
}

bool DirListing::next(DirEntry* entry) {
  const std::vector<ListedEntry>& entries = impl_->entries;
  while (impl_->next < entries.size() && !entries[impl_->next].reported) ++impl_->next;
  if (impl_->next >= entries.size()) return false;
  const ListedEntry& e = entries[impl_->next++];
  entry->name = e.name;
  entry->is_dir = e.is_dir;
  entry->is_link = e.is_link;
  entry->size = 0;
  return true;
}

SearchFailure DirListing::failure() const { return impl_->failure; }

DirSearch::DirSearch() : impl_(new Impl) {}
DirSearch::~DirSearch() = default;

void DirSearch::close() {
  impl_->failure = SearchFailure::kNone;
  impl_->entries.clear();
  impl_->entries.shrink_to_fit();
  impl_->next = 0;
}

bool DirSearch::start(const std::string& dir, const std::string& pattern, Links links) {
  close();
  std::string name_pattern;
  const std::string open_name = split_pattern(dir, pattern, &name_pattern);
  Snapshot listing;
  listing.links = links;
  SearchFailure failure = read_directory(open_name, &name_pattern, &listing);
  // The snapshot holds only matching entries, with their sizes.
  if (failure == SearchFailure::kNone)
    failure = select_entries(listing, nullptr, Recheck::kNone, &impl_->entries);
  if (failure != SearchFailure::kNone) return fail(failure);
  return true;
}

bool DirSearch::start(const DirListing& listing, const std::string& pattern, Recheck recheck) {
  close();
  const Snapshot& from = *listing.impl_;
  if (from.failure != SearchFailure::kNone) return fail(from.failure);
  // A pattern with directory parts searches another directory.
  if (pattern.find(kPathSep) != std::string::npos) return start(from.prefix, pattern, from.links);
  const SearchFailure failure = select_entries(from, &pattern, recheck, &impl_->entries);
  if (failure != SearchFailure::kNone) return fail(failure);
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
