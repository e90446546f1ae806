/*
 * Exercises DirSearch and the created-file registry against real trees that TempRootTest builds
 * below root_. Most tests make files, directories and links, then walk them through the list
 * helper, which calls start and then next until it returns false. The expected lists fix the order
 * (dots first, then by upper-cased name), the pattern rules, which entry kinds are reported,
 * 64-bit sizes, and that start fails when nothing matches. A file noted with note_created_file
 * stays out of every listing until forget_created_files drops its directory.
 */
#include "platform/dir_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/posix/temp_root_for_tests.h"

namespace platform {
namespace {

// A fresh directory tree under the temporary directory, removed afterwards.
class DirSearchTest : public TempRootTest {
 protected:
  DirSearchTest() : TempRootTest("dsearch") {}
  void chmod_all() {
    std::string cmd = "chmod -R u+rwx '" + root_ + "' 2>/dev/null";
    (void)std::system(cmd.c_str());
  }

  // "name" for a file, "name/" for a directory, in the search's order.
  static std::vector<std::string> list(const std::string& where, const std::string& pattern) {
    std::vector<std::string> out;
    DirSearch search;
    // A failed start gives the empty list; tests that must see the failure itself call start
    // directly.
    if (!search.start(where, pattern)) return out;
    DirEntry e;
    while (search.next(&e)) out.push_back(e.is_dir ? e.name + "/" : e.name);
    return out;
  }
};

using Names = std::vector<std::string>;

TEST_F(DirSearchTest, SortsByUpperCasedNameWithDotsFirst) {
  for (const char* n : {"b", "A", "_x", "a1"}) file(n);
  dir("Sub");
  // Upper-casing puts "A" before "a1", and "_x" after "Sub/" because '_' sorts above every
  // upper-case letter; "." and ".." match "*.*" and come first.
  EXPECT_EQ(list(root_, "*.*"), (Names{"./", "../", "A", "a1", "b", "Sub/", "_x"}));
}

TEST_F(DirSearchTest, NamesDifferingOnlyInCaseKeepAFixedOrder) {
  file("a");
  file("A");
  // The upper-cased keys of "a" and "A" tie; the expected list pins a fixed tie-break in which "A"
  // comes before "a".
  EXPECT_EQ(list(root_, "*"), (Names{"./", "../", "A", "a"}));
}

TEST_F(DirSearchTest, PatternSemantics) {
  for (const char* n : {"noext", "a.htm", "a.html", "B.HTM", "x", "xy", "page.htm.ttx"}) file(n);
  struct Case {
    const char* pattern;
    Names expected;
  };
  // "*.*" and "noext.*" both match "noext", so a trailing ".*" accepts an empty extension; "*.htm"
  // skips "a.html" and "page.htm.ttx", so the pattern must reach the end of the name.
  const Case cases[] = {
      {"*.*", {"./", "../", "a.htm", "a.html", "B.HTM", "noext", "page.htm.ttx", "x", "xy"}},
      {"*.htm", {"a.htm", "B.HTM"}},
      {"*.HTM", {"a.htm", "B.HTM"}},
      {"?", {"./", "x"}},  // "." is one character too
      {"x?", {"xy"}},
      {"noext.*", {"noext"}},
  };
  for (const Case& c : cases) EXPECT_EQ(list(root_, c.pattern), c.expected) << c.pattern;
}

TEST_F(DirSearchTest, StartFailsWhenNothingMatchesOrNoDirectory) {
  file("a.txt");
  DirSearch search;
  EXPECT_FALSE(search.start(root_, "*.htm")) << "nothing matches";
  // root_ ends in the separator, so a name plus "/" appended to it forms a directory path below
  // the root.
  EXPECT_FALSE(search.start(root_ + "missing/", "*.*")) << "missing directory";
  EXPECT_FALSE(search.start(root_ + "a.txt/", "*.*")) << "a file is not a directory";
  dir("empty");
  EXPECT_TRUE(search.start(root_ + "empty/", "*.*")) << "an empty directory still has . and ..";
  EXPECT_FALSE(search.start(root_ + "empty/", "*.htm"));
}

TEST_F(DirSearchTest, DirectoryWithoutTrailingSeparator) {
  file("f");
  // Dropping the last character of root_ removes its trailing separator, which checks that start
  // accepts a directory given without one.
  EXPECT_EQ(list(root_.substr(0, root_.size() - 1), "*"), (Names{"./", "../", "f"}));
}

TEST_F(DirSearchTest, EntryKinds) {
  file("data", 1234);
  dir("real");
  link("real", "dirlink");
  link("data", "filelink");
  link("nowhere", "dangling");
  link("filelink", "chain");
  ASSERT_EQ(mkfifo((root_ + "fifo").c_str(), 0666), 0);
  DirSearch search;
  ASSERT_TRUE(search.start(root_, "*.*"));
  std::vector<DirEntry> got;
  DirEntry e;
  while (search.next(&e)) got.push_back(e);
  // The six entries leave out dirlink, dangling and fifo: a link to a directory, a dangling link
  // and a FIFO are not reported.
  ASSERT_EQ(got.size(), 6u);  // ., .., chain, data, filelink, real
  EXPECT_EQ(got[2].name, "chain");
  EXPECT_EQ(got[3].name, "data");
  EXPECT_EQ(got[4].name, "filelink");
  EXPECT_EQ(got[5].name, "real");
  // Indexes 2 to 4 are chain, data and filelink: the same 1234-byte file, reached directly or
  // through one or two links.
  for (std::size_t i : {2u, 3u, 4u}) {
    EXPECT_FALSE(got[i].is_dir) << got[i].name;
    EXPECT_EQ(got[i].size, 1234u) << got[i].name << ": a link to a file has the file's size";
  }
  EXPECT_TRUE(got[5].is_dir);
}

TEST_F(DirSearchTest, UnreadableDirectoryFails) {
  dir("locked");
  file("locked/f");
  ASSERT_EQ(chmod((root_ + "locked").c_str(), 0), 0);
  // An unprivileged process is refused by mode 0 alone, so the plain search must fail.
  if (geteuid() != 0) {
    DirSearch search;
    EXPECT_FALSE(search.start(root_ + "locked/", "*.*"));
    return;
  }
  // Root reads every directory: look from an unprivileged child instead.
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  // Flushing before fork keeps buffered output from being written twice, once by each process.
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Exit code 3 marks a child that could not drop privileges; the parent then skips the test.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    DirSearch search;
    bool locked = search.start(root_ + "locked/", "*.*");
    bool open = search.start(root_, "*.*");
    // _exit rather than exit, so that the child runs none of the exit handlers or static
    // destructors it shares with the parent's test run.
    _exit(locked ? 1 : (open ? 0 : 2));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges to test permissions";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: locked directory was searched; 2: open one was not";
}

TEST_F(DirSearchTest, CreatedFilesAreNotReported) {
  file("page.htm");
  file("page.htm.ttx");
  file("old.htm.ttx");
  // Only page.htm.ttx is noted; old.htm.ttx, which has the same suffix, stays listed.
  note_created_file(root_ + "page.htm.ttx");
  EXPECT_TRUE(is_created_file(root_ + "page.htm.ttx"));
  EXPECT_TRUE(is_created_file(root_ + "./page.htm.ttx")) << "equivalent spellings are one file";
  EXPECT_FALSE(is_created_file(root_ + "old.htm.ttx"));
  EXPECT_EQ(list(root_, "*.*"), (Names{"./", "../", "old.htm.ttx", "page.htm"}));
  // The same directory reached through another spelling.
  EXPECT_EQ(list(root_ + "." + kPathSep, "*.ttx"), (Names{"old.htm.ttx"}));
  // Only created file matching: the search fails like find-first.
  DirSearch search;
  EXPECT_FALSE(search.start(root_, "page.htm.t*"));
}

// The walk hands a directory back once no search of it can come: what the
// registry kept for it goes (so that the registry does not grow with the
// run), what it keeps for other directories stays.
TEST_F(DirSearchTest, ForgottenDirectoryKeepsNoCopiesApart) {
  file("a.htm.ttx");
  dir("sub");
  file("sub/b.htm.ttx");
  note_created_file(root_ + "a.htm.ttx");
  note_created_file(root_ + "sub" + kPathSep + "b.htm.ttx");
  // Forgetting root/sub/../sub drops only the entries kept for sub and leaves those of the root.
  forget_created_files(root_ + "sub" + kPathSep + ".." + kPathSep + "sub");  // any spelling
  EXPECT_FALSE(is_created_file(root_ + "sub" + kPathSep + "b.htm.ttx"));
  // Once forgotten, b.htm.ttx is reported again like any other file.
  EXPECT_EQ(list(root_ + "sub" + kPathSep, "*.ttx"), (Names{"b.htm.ttx"}));
  EXPECT_TRUE(is_created_file(root_ + "a.htm.ttx"));
  // Forgetting the root itself drops a.htm.ttx, which the forget of sub left alone.
  forget_created_files(root_);
  EXPECT_FALSE(is_created_file(root_ + "a.htm.ttx"));
}

TEST_F(DirSearchTest, SizesAreSixtyFourBit) {
  std::string path = root_ + "big";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0);
  // 5 GiB plus 7 bytes: reduced to 32 bits this would become 1 GiB plus 7, so a truncated size
  // shows up.
  const off_t big = static_cast<off_t>(5) * 1024 * 1024 * 1024 + 7;
  // ftruncate extends the file without writing data, so the file is sparse wherever the file
  // system allows it.
  int rc = ftruncate(fd, big);
  close(fd);
  if (rc != 0) GTEST_SKIP() << "the file system refuses a sparse file over 4 GiB";
  DirSearch search;
  ASSERT_TRUE(search.start(root_, "big"));
  DirEntry e;
  ASSERT_TRUE(search.next(&e));
  EXPECT_EQ(e.size, static_cast<std::uint64_t>(big));
}

TEST_F(DirSearchTest, NestedSearchesAndSnapshot) {
  dir("a");
  dir("b");
  file("a/in_a");
  file("b/in_b");
  DirSearch parent;
  ASSERT_TRUE(parent.start(root_, "*.*"));
  std::vector<std::string> seen;
  DirEntry e;
  while (parent.next(&e)) {
    if (!e.is_dir || e.name == "." || e.name == "..") continue;
    DirSearch child;
    // The child search starts and ends between two calls to parent.next, so the parent must keep
    // its place across it.
    ASSERT_TRUE(child.start(root_ + e.name + "/", "*.*"));
    DirEntry c;
    while (child.next(&c)) {
      if (!c.is_dir) seen.push_back(e.name + "/" + c.name);
    }
    // Created after the parent's snapshot: the parent does not see it.
    file("late_" + e.name);
  }
  EXPECT_EQ(seen, (Names{"a/in_a", "b/in_b"}));
  // The late files do exist; only the parent's snapshot, taken earlier, left them out.
  EXPECT_EQ(list(root_, "late_*"), (Names{"late_a", "late_b"}));
}

TEST_F(DirSearchTest, CloseAndRestart) {
  file("f1");
  file("f2");
  DirSearch search;
  ASSERT_TRUE(search.start(root_, "f*"));
  DirEntry e;
  ASSERT_TRUE(search.next(&e));
  search.close();
  EXPECT_FALSE(search.next(&e)) << "a closed search has no entries";
  // A restart lists from the beginning again: its first entry is f1, not f2.
  ASSERT_TRUE(search.start(root_, "f*"));
  ASSERT_TRUE(search.next(&e));
  EXPECT_EQ(e.name, "f1");
}

TEST_F(DirSearchTest, ManyEntriesInOrder) {
  const int kCount = 4000;
  // The files are created in reverse order, so the ascending result comes from the search's sort
  // and not from the order of creation.
  for (int i = kCount - 1; i >= 0; --i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%05d.txt", i);
    file(name);
  }
  auto started = std::chrono::steady_clock::now();
  // The upper-case pattern "*.TXT" also checks that the extension is matched without regard to
  // case over all 4000 names.
  Names got = list(root_, "*.TXT");
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  ASSERT_EQ(got.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%05d.txt", i);
    ASSERT_EQ(got[i], name);
  }
  EXPECT_LT(seconds, 2.0) << "a search of " << kCount << " entries took too long";
}

TEST(DirSearchRoot, MountRootHasNoDotEntries) {
  DirSearch search;
  // At "/" the search leaves out "." and "..", which every other directory in these tests lists
  // first.
  ASSERT_TRUE(search.start("/", "*.*"));
  DirEntry e;
  while (search.next(&e)) {
    EXPECT_NE(e.name, ".");
    EXPECT_NE(e.name, "..");
  }
}

}  // namespace
}  // namespace platform
