// Directory search by wildcard pattern (find first / find next).
#ifndef PLATFORM_DIR_SEARCH_H_
#define PLATFORM_DIR_SEARCH_H_

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// One entry of a directory as a search reports it.
struct DirEntry {
  std::string name;     ///< bare name, no directory
  bool is_dir = false;  ///< a real directory ("." and ".." included)
  /// The file's size; 0 for a directory. A search of a listing fills it only
  /// when asked to (DirSearch::Recheck); 0 otherwise.
  std::uint64_t size = 0;
  /// A symbolic link, reported as such because the search does not follow
  /// links (Links::kNotFollowed): it was not looked through, and is no file
  /// to read. is_dir is false and size 0.
  bool is_link = false;
};

/// What a search does with symbolic links. A link to a directory is never
/// followed either way (no link cycle can trap a walk).
enum class Links {
  /// A link to a regular file is reported as that file, of its size (one
  /// stat through the link); every other link is not reported.
  kFollowToFiles,
  /// Links are not looked through, and are reported with is_link: on POSIX
  /// every symbolic link (the listing's type or an lstat tells it is one;
  /// nothing follows it, so no time of the link changes), on Windows every
  /// symbolic link to a file (the listing tells a link to a directory).
  kNotFollowed,
};

/// Why a search found nothing to report.
enum class SearchFailure {
  kNone,        ///< the search has not failed
  kNoMatch,     ///< the directory was read whole; nothing matched
  kMissing,     ///< no directory of that name exists
  kUnreadable,  ///< the directory exists but cannot be read (whole)
};

class DirListing;

/// A search of one directory for one wildcard pattern. Matching follows
/// Windows (see wildcard.h). On POSIX the entries are a snapshot taken when
/// the search starts, sorted by the name with ASCII letters upper-cased;
/// "." and ".." come first except in the root of a mounted volume; FIFOs,
/// sockets and devices are not reported, links only as Links says; files
/// the run created (note_created_file) are not reported.
/// The search is released by the destructor.
class DirSearch {
 public:
  DirSearch();
  ~DirSearch();
  DirSearch(const DirSearch&) = delete;
  DirSearch& operator=(const DirSearch&) = delete;

  /// Starts a search of `dir` (a directory path ending in the separator)
  /// for `pattern`. Returns false when the directory cannot be searched
  /// (missing, unreadable, not a directory, name too long) or nothing
  /// matches: exactly when the Windows find-first call fails.
  bool start(const std::string& dir, const std::string& pattern,
             Links links = Links::kFollowToFiles);

  /// How much a search of a listing looks at its entries again (POSIX; on
  /// Windows every search is read afresh and carries sizes).
  enum class Recheck {
    kNone,   ///< kinds as listed, sizes left 0
    kSizes,  ///< sizes too: one stat per matching file whose size the listing lacks
    /// Every matching name looked at as it is now, with its size, because
    /// the run has written into the directory since it was listed: a name
    /// gone is left out, and a name the listing passed over (a FIFO, a
    /// link, ...) that is a file now is reported.
    kAll,
  };

  /// Starts a search of the directory that `listing` has read, for
  /// `pattern`: the entries that start(dir, pattern) would give, in its
  /// order, files the run has created by now left out. On POSIX they come
  /// from the listing, so that one reading of the directory serves every
  /// pattern; on Windows find-first runs again (it also matches 8.3 names).
  /// Links are treated as the listing was told. `listing` must outlive the
  /// search.
  bool start(const DirListing& listing, const std::string& pattern, Recheck recheck);

  /// The next entry; false at the end of the search.
  bool next(DirEntry* entry);

  /// After start() or next() returned false: why. kUnreadable after next()
  /// means the listing broke off before its end.
  SearchFailure failure() const;

  /// Ends the search early; start() may be called again afterwards.
  void close();

 private:
  bool fail(SearchFailure why);  // ends the search; returns false

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The entries of one directory, read once: what a search for "*.*"
/// reports, in that order (sizes aside), stepped through with next(). It
/// also serves the searches of any number of patterns in that directory
/// (DirSearch::start with a listing). On POSIX the directory is read whole
/// when the listing is made, and the kind of an entry comes from the listing
/// itself where the file system gives it (a stat only for links and
/// entries of unknown kind); on Windows a "*.*" find-first search is stepped
/// through. Released by the destructor.
class DirListing {
 public:
  DirListing();
  ~DirListing();
  DirListing(const DirListing&) = delete;
  DirListing& operator=(const DirListing&) = delete;

  /// Reads the directory `dir` (a directory path ending in the separator),
  /// treating symbolic links as `links` says. On Linux the directory is
  /// opened without changing its access time where the system allows it
  /// (the owner, or a privileged user). False exactly when
  /// DirSearch::start(dir, "*.*", links) would be; failure() says why.
  bool read(const std::string& dir, Links links = Links::kFollowToFiles);

  /// The next entry of the listing; false at the end. The size is not
  /// filled on POSIX.
  bool next(DirEntry* entry);

  /// After read() or next() returned false: why (as DirSearch::failure).
  SearchFailure failure() const;

 private:
  friend class DirSearch;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Records that the run has created the file `path` (directory + name, as
/// composed from a search's directory and an entry name) where no file of
/// that name existed before: no later search of this run reports it.
void note_created_file(const std::string& path);

/// True when note_created_file recorded `path` and its directory has not
/// been forgotten since.
bool is_created_file(const std::string& path);

/// Drops what note_created_file recorded for the directory `dir` (a
/// directory path, with or without its separator): the run will not search
/// it again, so its copies need no longer be kept apart. Called by the walk
/// when it is done with a directory, so that the registry holds the copies
/// of the directories in work only, whatever the number of copies made.
void forget_created_files(const std::string& dir);

}  // namespace platform

#endif  // PLATFORM_DIR_SEARCH_H_
