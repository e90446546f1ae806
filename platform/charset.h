// The system's own text as UTF-8: command-line arguments matched against
// text read from a Unicode file.
#ifndef PLATFORM_CHARSET_H_
#define PLATFORM_CHARSET_H_

#include <string>

namespace platform {

/// A text in the system's own character set (a command-line argument) as
/// UTF-8, to be matched against text read from a Unicode file: unchanged on
/// POSIX, whose system text is UTF-8; converted from the ANSI code page on
/// Windows (unchanged when that fails).
std::string system_text_to_utf8(const std::string& text);

}  // namespace platform

#endif  // PLATFORM_CHARSET_H_
