// ANSI paths turned into the wide form that the ...W calls take.
#ifndef PLATFORM_WIN32_WIDE_PATH_H_
#define PLATFORM_WIN32_WIDE_PATH_H_

#include <string>

namespace platform {

/// The wide form of an ANSI path for the ...W calls, which are not held to
/// MAX_PATH as the ...A calls are: a path that long is made absolute and
/// given the "\\?\" prefix. Empty when the path cannot be converted.
std::wstring wide_path(const std::string& path);

}  // namespace platform

#endif  // PLATFORM_WIN32_WIDE_PATH_H_
