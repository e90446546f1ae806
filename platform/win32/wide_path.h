// The program's UTF-8 names turned into the wide form that the ...W calls
// take, and the wide names the system gives turned into UTF-8.
#ifndef PLATFORM_WIN32_WIDE_PATH_H_
#define PLATFORM_WIN32_WIDE_PATH_H_

#include <cstddef>
#include <string>

namespace platform {

/// A UTF-8 text as UTF-16. A text that is no UTF-8 (a name that came
/// through some older, ANSI way) is read in the ANSI code page instead.
std::wstring wide_text(const std::string& text);

/// UTF-16 as UTF-8 (a lone surrogate kept in its three-byte form, so that
/// wide_text gives it back).
std::string utf8_text(const wchar_t* text, std::size_t count);
std::string utf8_text(const std::wstring& text);

/// The wide form of a UTF-8 path for the ...W calls, which are not held to
/// MAX_PATH as the ...A calls are: a path that long is made absolute and
/// given the "\\?\" prefix. Empty when the path is empty or holds a zero
/// byte (which would cut it short and name another file).
std::wstring wide_path(const std::string& path);

}  // namespace platform

#endif  // PLATFORM_WIN32_WIDE_PATH_H_
