/*
 * Checks win_wildcard_match against a table of patterns and names, each with its expected result
 * and a reason printed on a mismatch, and checks that a long name with several stars still gets an
 * answer either way. It also checks that ntfs_name_less sorts names by upper-cased unsigned bytes
 * and treats names that differ only in ASCII case as equal.
 */
#include "platform/wildcard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace platform {
namespace {

// One row of the match table; `why` is printed with the pattern and the name when the result is
// not `match`.
struct MatchCase {
  const char* pattern;
  const char* name;
  bool match;
  const char* why;
};

TEST(WinWildcardMatch, FollowsWindowsRules) {
  // "noext" and "page" match only on the second scan, with the trailing ".*" cut off: "page.*" is
  // tried as "page" against "page".
  const MatchCase cases[] = {
      {"*.*", "noext", true, "*.* matches a name without a dot"},
      {"*.*", "a.b.c", true, "*.* matches several dots"},
      {"*.*", ".", true, "*.* matches the dot entry"},
      {"*.*", "..", true, "*.* matches the dot-dot entry"},
      {"*", "anything.txt", true, "a lone star matches all"},
      {"*.htm", "a.htm", true, "plain extension"},
      {"*.htm", "a.html", false, "*.htm does not take .html"},
      {"*.htm", "a.htm.ttx", false, "the extension must end the name"},
      {"*.htm", "A.HTM", true, "letters compared without case"},
      {"*.HTM", "page.htm", true, "upper-case pattern, lower-case name"},
      {"?", "a", true, "? takes one character"},
      {"?", "", false, "? needs a character"},
      {"?", "ab", false, "? takes only one character"},
      {"a?c", "abc", true, "? in the middle"},
      {"a?c", "ac", false, "? never takes nothing"},
      {"page.*", "page", true, "trailing .* also matches no extension"},
      {"page.*", "page.htm", true, "trailing .* matches an extension"},
      {"page.*", "pages", false, "trailing .* needs the dot or the end"},
      {"*a*b", "xaxbxb", true, "star backtracking"},
      {"*a*b", "xaxbxc", false, "star backtracking fails cleanly"},
      {"a*", "A", true, "star may be empty"},
      {"", "", true, "empty matches empty"},
      {"", "a", false, "empty matches nothing else"},
      {"\xe4*", "\xe4x", true, "bytes above 127 match themselves"},
      {"\xc4*", "\xe4x", false, "no case folding above 127"},
      {"[a]", "a", false, "brackets are plain characters"},
      {"[a]", "[A]", true, "brackets match themselves"},
  };
  for (const MatchCase& c : cases) {
    EXPECT_EQ(win_wildcard_match(c.pattern, c.name), c.match)
        << c.why << ": pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
  }
}

TEST(WinWildcardMatch, LongNameStaysFast) {
  // A pathological pattern on a long name must not explode.
  std::string name(20000, 'a');
  // The name holds no 'b', so the last star is moved on one character at a time over the 20000
  // bytes before the answer is false.
  EXPECT_FALSE(win_wildcard_match("*a*a*a*a*a*b", name));
  // The trailing star takes the rest of the name, so the first scan already succeeds.
  EXPECT_TRUE(win_wildcard_match("*a*a*a*a*a*", name));
}

TEST(NtfsNameLess, SortsByUpperCasedBytes) {
  std::vector<std::string> names = {"b", "A", "_x", "a1", "B2", "~", "0", "a"};
  // The equal pair "A" and "a" may come out in either order, which is why the next check accepts
  // both orders.
  std::sort(names.begin(), names.end(), ntfs_name_less);
  // '_' (0x5F) sorts after the upper-case letters, '~' after everything;
  // "A" and "a" are equal, and stable_sort is not needed to check the rest.
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[0], "0");
  EXPECT_TRUE((names[1] == "A" && names[2] == "a") || (names[1] == "a" && names[2] == "A"));
  EXPECT_EQ(names[3], "a1");
  EXPECT_EQ(names[4], "b");
  EXPECT_EQ(names[5], "B2");
  EXPECT_EQ(names[6], "_x");
  EXPECT_EQ(names[7], "~");
}

TEST(NtfsNameLess, IsAStrictOrder) {
  EXPECT_FALSE(ntfs_name_less("abc", "ABC"));
  EXPECT_FALSE(ntfs_name_less("ABC", "abc"));
  EXPECT_TRUE(ntfs_name_less("ab", "abc"));
  EXPECT_FALSE(ntfs_name_less("abc", "ab"));
  // Upper-cased, 'a' is 0x41 and 0xE4 is 228, so "a" sorts first; read as a signed char, 0xE4
  // would be negative and sort first.
  EXPECT_TRUE(ntfs_name_less("a", "\xe4"));  // bytes compared unsigned
}

}  // namespace
}  // namespace platform
