// Text formatting of names and numbers: path shortening for a name column,
// grouped byte counts and the banner's version text.
#ifndef BASE_FORMATTING_H_
#define BASE_FORMATTING_H_

#include <cstdint>
#include <string>

/// Shortens `path` for a name column of `width` characters, keeping its
/// first two characters and its end: "C:\...\summary.htm" (separator as
/// the system writes it). The path comes back unchanged when it fits the
/// width or the width is below 8. When even the last component does not
/// fit, the whole last component is kept and the result is longer than
/// the width.
std::string fit_path_drive(const std::string& path, int width);

/// Shortens `path` to exactly `width` characters by replacing the end of
/// its directory part with "...", keeping the last component:
/// "C:\Documents\Re...\summary.htm". The path comes back unchanged when it
/// fits the width or the width is below 11. When the last component alone
/// is longer than width - 3, the result is "..." and the last width - 3
/// characters of the path, still exactly `width` long.
std::string fit_path_head(const std::string& path, int width);

/// A signed 64-bit count in decimal with a comma between groups of three
/// digits: 1234567 -> "1,234,567", -1234 -> "-1,234". Exact for every
/// value, the most negative one included.
std::string group_thousands(std::int64_t value);

/// The dotted version text of a build date ("Aug 30 2010") and time
/// ("12:55:16"): year, month, day, hours and minutes, "10.08.30.12.55",
/// followed by `suffix` when it is not null. A month name that is not one
/// of the twelve English abbreviations contributes nothing.
std::string build_version(const char* date, const char* time, const char* suffix);

#endif  // BASE_FORMATTING_H_
