// Fuzz target: the Windows wildcard matcher and the NTFS name order of the
// directory searches, and the shell-style matcher of the exclusion test.
//
// Input: byte 0 holds switches (bit 0: exclusions compare letter case);
// the pattern runs to the first NUL byte, the name follows. The pattern is
// also the exclusion list, one pattern per line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/file_types.h"
#include "base/settings.h"
#include "platform/wildcard.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Every character quoted with a backslash: a pattern that matches `text`
// (up to its first NUL) and nothing else.
std::string quoted(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    if (c == '\0') break;
    pattern += '\\';
    pattern += c;
  }
  return pattern;
}

void check_windows_rules(const std::string& pattern, const std::string& name) {
  const bool match = platform::win_wildcard_match(pattern, name);
  fuzz::check(platform::win_wildcard_match(pattern, upper(name)) == match,
              "Windows match depends on the name's letter case");
  fuzz::check(platform::win_wildcard_match(name, name), "a name does not match itself");
  fuzz::check(platform::win_wildcard_match("*", name), "'*' does not match a name");
  fuzz::check(platform::win_wildcard_match("*.*", name), "'*.*' does not match a name");
}

void check_ntfs_order(const std::string& a, const std::string& b) {
  const bool less = platform::ntfs_name_less(a, b);
  fuzz::check(!(less && platform::ntfs_name_less(b, a)), "NTFS order not asymmetric");
  fuzz::check(!platform::ntfs_name_less(a, a), "NTFS order not irreflexive");
  fuzz::check(platform::ntfs_name_less(upper(a), upper(b)) == less,
              "NTFS order depends on letter case");
}

void check_shell_rules(const std::string& pattern, const std::string& name) {
  (void)wildcard_match(pattern.c_str(), name.c_str());
  fuzz::check(wildcard_match(quoted(name).c_str(), name.c_str()) == 0,
              "a quoted name does not match itself");
  fuzz::check(wildcard_match("*", name.c_str()) == 0, "'*' does not match a name");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Parts parts = fuzz::split_parts(data, size);
  check_windows_rules(parts.head, parts.body);
  check_ntfs_order(parts.head, parts.body);
  check_shell_rules(parts.head, parts.body);

  // The exclusion test reads the run's settings: set them as -x leaves
  // them, then put the defaults back for the next input.
  settings.case_sensitive = (parts.flags & 1) != 0 ? 1 : 0;
  for (const std::string& item : fuzz::split_items(parts.head, '\n'))
    option_values.exclude_list.push_back(settings.case_sensitive ? item : upper(item));
  const int excluded = is_excluded(parts.body);
  fuzz::check(excluded == 0 || excluded == 1, "exclusion test gives neither 0 nor 1");
  settings.case_sensitive = 0;
  option_values.exclude_list.clear();
  return 0;
}
