// Windows wildcard semantics and the NTFS listing order, shared by both
// platforms' directory searches.
#ifndef PLATFORM_WILDCARD_H_
#define PLATFORM_WILDCARD_H_

#include <string>

namespace platform {

/// True when `name` matches `pattern` as a Windows directory search matches
/// it: '*' any run, '?' exactly one character, ASCII letters compared
/// without case, and a trailing ".*" also matches a name without a dot (so
/// "*.*" matches every name).
bool win_wildcard_match(const std::string& pattern, const std::string& name);

/// True when `a` sorts before `b` in the order NTFS lists a directory:
/// byte-wise on the names with ASCII letters upper-cased.
bool ntfs_name_less(const std::string& a, const std::string& b);

}  // namespace platform

#endif  // PLATFORM_WILDCARD_H_
