#include "platform/path.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Builds a path from a template in which '/' stands for the separator.
std::string P(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '/') c = kPathSep;
  }
  return out;
}

TEST(SplitPath, AsTheRunTimeSplitsIt) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
  };
  const Case cases[] = {
      {"/docs/page.htm", "/docs/", "page", ".htm"},
      {"/docs/page.htm.ttx", "/docs/", "page.htm", ".ttx"},
      {"page", "", "page", ""},
      {"dir/", "dir/", "", ""},
      {"file.", "", "file", "."},
      {".profile", "", "", ".profile"},
      {"a.b/c", "a.b/", "c", ""},  // a dot in the directory is no extension
      {"/", "/", "", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    PathParts parts = split_path(P(c.path));
    EXPECT_EQ(parts.drive, "") << c.path;
    EXPECT_EQ(parts.dir, P(c.dir)) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.ext, c.ext) << c.path;
  }
}

TEST(FullPath, FoldsLexically) {
  std::string cwd = current_directory();
  ASSERT_FALSE(cwd.empty());
  // A root current directory ("/", "C:\") ends in the separator.
  std::string base = cwd.back() == kPathSep ? cwd.substr(0, cwd.size() - 1) : cwd;
  // A rooted path gets the current drive on Windows.
  std::string drive = has_drive_letter(cwd) ? cwd.substr(0, 2) : std::string();
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"", cwd},
      {".", cwd},
      {P("sub"), base + P("/sub")},
      {P("sub/"), base + P("/sub/")},
      {P("./sub//x/../y"), base + P("/sub/y")},
      {P("/a/b/../c/./d/"), drive + P("/a/c/d/")},
      {P("/a//b"), drive + P("/a/b")},
      {P("/.."), drive + P("/")},
      {P("/../x"), drive + P("/x")},
      {P("/a/.."), drive + P("/")},
      {P("/a/../"), drive + P("/")},
  };
  for (const Case& c : cases) EXPECT_EQ(full_path(c.in), c.out) << "input \"" << c.in << "\"";
}

TEST(FullPath, DoesNotResolveLinks) {
  // "link/.." stays lexical whatever link points to.
  std::string cwd = current_directory();
  std::string drive = has_drive_letter(cwd) ? cwd.substr(0, 2) : std::string();
  EXPECT_EQ(full_path(P("/x/link/../f")), drive + P("/x/f"));
}

TEST(ProgramPath, NamesTheRunningProgram) {
  std::string path = program_path("ignored");
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[has_drive_letter(path) ? 2 : 0], kPathSep);
  EXPECT_NE(path.find("platform_test"), std::string::npos) << path;
}

// Every full path maps below another directory, without its root, so
// that start paths of any kind land apart and a rerun lands the same.
TEST(PathBelowRoot, TakesTheRootOff) {
  struct Case {
    const char* full;
    const char* below;   // '/' for the separator
    bool windows_only;   // drive letters, UNC and long forms
  };
  const Case cases[] = {
      {"/evidence/web/a.htm", "evidence/web/a.htm", false},
      {"/", "", false},
      {"/a", "a", false},
      {"C:\\evidence\\a.htm", "C/evidence/a.htm", true},
      {"c:\\evidence\\a.htm", "C/evidence/a.htm", true},
      {"C:\\", "C/", true},
      {"\\\\server\\share\\x", "server/share/x", true},
      {"\\\\?\\C:\\evidence\\a.htm", "C/evidence/a.htm", true},
      {"\\\\?\\UNC\\server\\share\\x", "server/share/x", true},
  };
  for (const Case& c : cases) {
    if (c.windows_only && kPathSep != '\\') continue;
    const std::string full = c.windows_only ? std::string(c.full) : P(c.full);
    EXPECT_EQ(path_below_root(full), P(c.below)) << c.full;
  }
}

TEST(PathRules, OptionsDrivesAndComparison) {
  EXPECT_TRUE(is_option_char('-'));
  EXPECT_TRUE(is_option_char('+'));
  EXPECT_FALSE(is_option_char('a'));
  EXPECT_EQ(is_option_char('/'), kPathSep == '\\') << "'/' starts an option only on Windows";
  EXPECT_EQ(has_drive_letter("c:x"), kPathSep == '\\');
  EXPECT_FALSE(has_drive_letter("1:x"));
  EXPECT_FALSE(has_drive_letter("c"));
  EXPECT_TRUE(same_path("/Data", "/Data"));
  EXPECT_EQ(same_path("/Data", "/DATA"), kPathsIgnoreCase);
  EXPECT_FALSE(same_path("/Data", "/Data2"));
}

}  // namespace
}  // namespace platform
