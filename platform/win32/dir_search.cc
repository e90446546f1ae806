// Win32 directory search: find first / find next / find close with wide
// names, handed out as UTF-8. The system matches the pattern (long and 8.3 names alike) and
// gives the order; entries this run created are passed over.
#include "platform/dir_search.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/path.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace {

// Closes the find handle on every way out.
class FindHandle {
 public:
  FindHandle() = default;
  ~FindHandle() { reset(); }
  FindHandle(const FindHandle&) = delete;
  FindHandle& operator=(const FindHandle&) = delete;

  void reset(HANDLE h = INVALID_HANDLE_VALUE) {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
    handle_ = h;
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

bool is_dir_link(const WIN32_FIND_DATAW& data) {
  // Symbolic links and junctions to directories are not entered, so that a
  // link cycle cannot trap a walk; other reparse points (such as cloud
  // placeholders) are ordinary directories.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return false;
  return data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
         data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
}

// A symbolic link to a file: the listing shows it as a file that is a
// reparse point of the symbolic-link kind.
bool is_file_link(const WIN32_FIND_DATAW& data) {
  const DWORD a = data.dwFileAttributes;
  return (a & FILE_ATTRIBUTE_DIRECTORY) == 0 && (a & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         data.dwReserved0 == IO_REPARSE_TAG_SYMLINK;
}

}  // namespace

struct DirSearch::Impl {
  FindHandle handle;
  WIN32_FIND_DATAW data;
  bool have_data = false;  // `data` holds an entry not yet handed out
  std::string full_dir;    // the searched directory, full, ending in '\'
  Links links = Links::kFollowToFiles;
  SearchFailure failure = SearchFailure::kNone;

  // Moves `data` to the next entry to report; false at the end, with
  // `failure` set when the listing broke off.
  bool advance(bool first_is_loaded) {
    bool loaded = first_is_loaded;
    for (;;) {
      if (!loaded && !FindNextFileW(handle.get(), &data)) {
        if (GetLastError() != ERROR_NO_MORE_FILES) failure = SearchFailure::kUnreadable;
        return false;
      }
      loaded = false;
      if (is_dir_link(data)) continue;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
          is_created_file(full_dir + utf8_text(data.cFileName))) {
        continue;
      }
      return true;
    }
  }
};

DirSearch::DirSearch() : impl_(new Impl) {}
DirSearch::~DirSearch() = default;

void DirSearch::close() {
  impl_->handle.reset();
  impl_->have_data = false;
  impl_->failure = SearchFailure::kNone;
}

bool DirSearch::fail(SearchFailure why) {
  close();
  impl_->failure = why;
  return false;
}

SearchFailure DirSearch::failure() const { return impl_->failure; }

namespace {

// What a failed find-first says about the directory.
SearchFailure failure_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES:
    case ERROR_INVALID_NAME:  // a pattern no name can match
      return SearchFailure::kNoMatch;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
      return SearchFailure::kMissing;
    default:  // access denied, a path too long for the system, I/O errors
      return SearchFailure::kUnreadable;
  }
}

}  // namespace

bool DirSearch::start(const std::string& dir, const std::string& pattern, Links links) {
  close();
  impl_->links = links;
  std::string spec = dir + pattern;
  const std::wstring wide_spec = wide_path(spec);
  if (wide_spec.empty()) return fail(SearchFailure::kMissing);
  HANDLE h = FindFirstFileW(wide_spec.c_str(), &impl_->data);
  if (h == INVALID_HANDLE_VALUE) return fail(failure_of(GetLastError()));
  impl_->handle.reset(h);

  // The directory the entries live in: the pattern may bring directory
  // parts of its own, as find-first allows.
  std::string::size_type sep = spec.find_last_of("\\/:");
  std::string dir_part = sep == std::string::npos ? std::string() : spec.substr(0, sep + 1);
  impl_->full_dir = full_path(dir_part);
  if (impl_->full_dir.empty() || impl_->full_dir.back() != kPathSep) impl_->full_dir += kPathSep;

  impl_->have_data = impl_->advance(true);
  if (!impl_->have_data) {
    return fail(impl_->failure == SearchFailure::kNone ? SearchFailure::kNoMatch
                                                       : impl_->failure);
  }
  return true;
}

bool DirSearch::next(DirEntry* entry) {
  if (!impl_->have_data) return false;
  const WIN32_FIND_DATAW& d = impl_->data;
  entry->name = utf8_text(d.cFileName);
  entry->is_dir = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry->is_link = impl_->links == Links::kNotFollowed && is_file_link(d);
  entry->size = entry->is_dir || entry->is_link
                    ? 0
                    : (static_cast<std::uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  impl_->have_data = impl_->advance(false);
  return true;
}

// A listing is a "*.*" search stepped through; every pattern search of
// its directory is a find-first of its own, which also matches 8.3 names.
struct DirListing::Impl {
  std::string dir;
  Links links = Links::kFollowToFiles;
  DirSearch search;
  SearchFailure failure = SearchFailure::kNone;
};

DirListing::DirListing() : impl_(new Impl) {}
DirListing::~DirListing() = default;

bool DirListing::read(const std::string& dir, Links links) {
  impl_->dir = dir;
  impl_->links = links;
  impl_->failure = SearchFailure::kNone;
  if (impl_->search.start(dir, "*.*", links)) return true;
  impl_->failure = impl_->search.failure();
  return false;
}

bool DirListing::next(DirEntry* entry) {
  if (impl_->search.next(entry)) return true;
  // At the end the find handle goes; why the listing ended stays.
  if (impl_->failure == SearchFailure::kNone) impl_->failure = impl_->search.failure();
  impl_->search.close();
  return false;
}

SearchFailure DirListing::failure() const { return impl_->failure; }

bool DirSearch::start(const DirListing& listing, const std::string& pattern, Recheck recheck) {
  (void)recheck;  // a fresh find-first, whose data carry the size
  return start(listing.impl_->dir, pattern, listing.impl_->links);
}

}  // namespace platform
