// Shared between the Generic7 source files and their tests; not part of the
// library's interface.
#ifndef LIB_GENERIC7_INTERNAL_H_
#define LIB_GENERIC7_INTERNAL_H_

#include <string>

/// The source-file name the library's fatal messages carry (the build path
/// that __FILE__ holds would differ from one build to the next).
inline constexpr const char* kGeneric7Source = "generic7.cc";

/// The root that volume_serial_text asks about for `path`.
std::string volume_root(const std::string& path);

#endif  // LIB_GENERIC7_INTERNAL_H_
