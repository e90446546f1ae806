// Paths of any length for the *at system calls: a path longer than the
// system accepts is reached through descriptors of its directories.
#ifndef PLATFORM_POSIX_PATH_AT_H_
#define PLATFORM_POSIX_PATH_AT_H_

#include <string>

namespace platform {

/// Where an *at call finds a path: `dir` is AT_FDCWD with the whole path in
/// `name` when the path is short enough for the system; otherwise `dir` is a
/// descriptor of the directory that holds the last component and `name` is
/// that component. The descriptor belongs to a small cache of this module
/// and stays valid until the next resolve_path call.
struct PathAt {
  int dir;
  std::string name;
};

/// Fills `*at` for `path` (a trailing separator is dropped first, so that a
/// directory path names the directory itself). False, with errno set, when a
/// directory on the way cannot be opened.
bool resolve_path(const std::string& path, PathAt* at);

}  // namespace platform

#endif  // PLATFORM_POSIX_PATH_AT_H_
