// Windows wildcard matching and the NTFS listing order. Neutral code: both
// platforms' directory searches use it.
#include "platform/wildcard.h"

#include <cstddef>

namespace platform {
namespace {

unsigned char upper_ascii(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

// '*' and '?' only. The classic single-backtrack scan: on a mismatch after
// a '*', the star swallows one more character and the rest is retried from
// there. This is linear in practice and never worse than pattern x name.
bool match_plain(const std::string& pattern, std::size_t pattern_end, const std::string& name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = std::string::npos;  // position after the last '*' seen
  std::size_t star_n = 0;                // name position that star matched up to
  while (n < name.size()) {
    if (p < pattern_end && pattern[p] == '*') {
      star = ++p;
      star_n = n;
    } else if (p < pattern_end &&
               (pattern[p] == '?' || upper_ascii(pattern[p]) == upper_ascii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string::npos) {
      p = star;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern_end && pattern[p] == '*') ++p;
  return p == pattern_end;
}

}  // namespace

bool win_wildcard_match(const std::string& pattern, const std::string& name) {
  if (match_plain(pattern, pattern.size(), name)) return true;
  // A trailing ".*" may also match the end of the name: "x.*" finds "x" and
  // "*.*" finds every name, dot or not.
  std::size_t len = pattern.size();
  if (len >= 2 && pattern[len - 2] == '.' && pattern[len - 1] == '*') {
    return match_plain(pattern, len - 2, name);
  }
  return false;
}

bool ntfs_name_less(const std::string& a, const std::string& b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ua = upper_ascii(a[i]);
    unsigned char ub = upper_ascii(b[i]);
    if (ua != ub) return ua < ub;
  }
  return a.size() < b.size();
}

}  // namespace platform
