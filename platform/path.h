// Paths and command-line conventions of the host system.
#ifndef PLATFORM_PATH_H_
#define PLATFORM_PATH_H_

#include <string>

namespace platform {

#ifdef _WIN32
/// The directory separator: every rule about "the backslash" uses it.
inline constexpr char kPathSep = '\\';
/// Start paths that differ only in letter case are the same directory.
inline constexpr bool kPathsIgnoreCase = true;
/// The line end that text-mode output writes.
inline constexpr const char* kLineEnd = "\r\n";
#else
inline constexpr char kPathSep = '/';
inline constexpr bool kPathsIgnoreCase = false;
inline constexpr const char* kLineEnd = "\n";
#endif

/// True when `c` starts an option argument: '-' and '+' everywhere, '/' only
/// on Windows (on POSIX '/' starts every absolute path).
bool is_option_char(char c);

/// True when the path begins with a drive letter and a colon ("c:").
/// Never true on POSIX.
bool has_drive_letter(const std::string& path);

/// The current directory, without a trailing separator (except for a root).
/// Empty when it cannot be had.
std::string current_directory();

/// The full path of `path`, made lexically: a relative path is joined to the
/// current directory, "." and ".." components are folded, repeated
/// separators collapsed, symbolic links not resolved. An empty text gives
/// the current directory. A trailing separator of the input is kept.
std::string full_path(const std::string& path);

/// The full path of the running program file (/proc/self/exe on Linux, the
/// module file name on Windows); `argv0` made absolute when that fails.
std::string program_path(const char* argv0);

/// The parts of a path as the C run-time's path splitting gives them:
/// drive ("C:" or empty), directory (up to and including the last
/// separator), name (without extension) and extension (from the last '.'
/// of the file-name part, the dot included, or empty).
struct PathParts {
  std::string drive;
  std::string dir;
  std::string name;
  std::string ext;
};
PathParts split_path(const std::string& path);

/// The full path `full` with its root taken off, so that it can be put
/// below another directory: "/a/b" gives "a/b". On Windows "C:\a\b" gives
/// "C\a\b" (the drive letter upper-cased, its colon dropped), a UNC path
/// "\\server\share\a" gives "server\share\a", and the long forms
/// "\\?\C:\a" and "\\?\UNC\server\share\a" give the same as the short ones.
/// "/" gives an empty text, "C:\" gives "C\".
std::string path_below_root(const std::string& full);

/// Compares two paths as the file system does: ignoring ASCII letter case
/// on Windows, exactly on POSIX.
bool same_path(const std::string& a, const std::string& b);

}  // namespace platform

#endif  // PLATFORM_PATH_H_
