// One reading of a directory serving every pattern, and the entry kinds
// taken from readdir's type with a stat only where needed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/path.h"
#include "platform/posix/entry_kind.h"
#include "platform/posix/temp_root_for_tests.h"

namespace platform {
namespace {

class DirListingTest : public TempRootTest {
 protected:
  DirListingTest() : TempRootTest("dlist") {}

  // "name" for a file, "name/" for a directory, "name:size" with sizes.
  static std::vector<std::string> drain(DirSearch* search, bool sizes) {
    std::vector<std::string> out;
    DirEntry e;
    while (search->next(&e)) {
      std::string text = e.is_dir ? e.name + "/" : e.name;
      if (sizes && !e.is_dir) text += ":" + std::to_string(e.size);
      out.push_back(text);
    }
    return out;
  }
  static std::vector<std::string> search_dir(const std::string& where, const std::string& pattern) {
    DirSearch search;
    if (!search.start(where, pattern)) return {};
    return drain(&search, true);
  }
  static std::vector<std::string> search_listing(const DirListing& listing,
                                                 const std::string& pattern,
                                                 DirSearch::Recheck recheck) {
    DirSearch search;
    if (!search.start(listing, pattern, recheck)) return {};
    return drain(&search, recheck != DirSearch::Recheck::kNone);
  }
};

using Names = std::vector<std::string>;
using Recheck = DirSearch::Recheck;

// Every pattern, searched through the one listing, gives what a search of
// its own gives: the same entries, kinds, sizes and order.
TEST_F(DirListingTest, OneListingServesEveryPatternAsItsOwnSearchWould) {
  for (const char* n : {"noext", "a.htm", "a.html", "B.HTM", "x", "xy", "page.htm.ttx"}) file(n, 3);
  file("b.htm", 70000);
  dir("Sub");
  file("Sub/in.htm", 5);
  link("a.htm", "link.htm");
  link("Sub", "sublink");
  ASSERT_EQ(mkfifo((root_ + "fifo.htm").c_str(), 0666), 0);
  DirListing listing;
  ASSERT_TRUE(listing.read(root_));
  for (const char* pattern : {"*.*", "*.htm", "*.HTM", "?", "x?", "noext.*", "*", "Sub/*.htm",
                              "*.none"}) {
    EXPECT_EQ(search_listing(listing, pattern, Recheck::kSizes), search_dir(root_, pattern))
        << pattern;
  }
  // The listing itself steps through what "*.*" finds, sizes aside.
  Names all;
  DirEntry e;
  while (listing.next(&e)) all.push_back(e.is_dir ? e.name + "/" : e.name);
  EXPECT_EQ(all, (Names{"./", "../", "a.htm", "a.html", "B.HTM", "b.htm", "link.htm", "noext",
                        "page.htm.ttx", "Sub/", "x", "xy"}));
  EXPECT_EQ(search_listing(listing, "*.htm", Recheck::kNone), (Names{"a.htm", "B.HTM", "b.htm", "link.htm"}))
      << "a search of the listing may be made after the listing was stepped through";
}

// The directory changes after it was listed: what the run has created is
// left out when each pattern's search starts; a name gone is left out
// wherever the search looks again; a name the listing passed over that
// holds a file now is reported when the search looks at everything again.
TEST_F(DirListingTest, ChangesSinceTheListingWasRead) {
  file("page.htm", 4);
  file("page.htm.ttx", 2);
  file("gone.htm", 1);
  ASSERT_EQ(mkfifo((root_ + "fifo.htm").c_str(), 0666), 0);
  dir("real");
  link("real", "dirlink.htm");
  DirListing listing;
  ASSERT_TRUE(listing.read(root_));
  EXPECT_EQ(search_listing(listing, "*.ttx", Recheck::kNone), (Names{"page.htm.ttx"}));
  ASSERT_EQ(unlink((root_ + "gone.htm").c_str()), 0);
  ASSERT_EQ(unlink((root_ + "fifo.htm").c_str()), 0);
  file("fifo.htm", 3);
  ASSERT_EQ(unlink((root_ + "dirlink.htm").c_str()), 0);
  file("dirlink.htm", 5);
  // The run made page.htm.ttx anew (it had been removed meanwhile).
  note_created_file(root_ + "page.htm.ttx");
  DirSearch search;
  EXPECT_FALSE(search.start(listing, "*.ttx", Recheck::kNone)) << "only a created file matches";
  EXPECT_EQ(search.failure(), SearchFailure::kNoMatch);
  struct Case {
    Recheck recheck;
    Names expected;
  };
  const Case cases[] = {
      {Recheck::kNone, {"./", "../", "gone.htm", "page.htm", "real/"}},
      {Recheck::kSizes, {"./", "../", "page.htm:4", "real/"}},
      {Recheck::kAll, {"./", "../", "dirlink.htm:5", "fifo.htm:3", "page.htm:4", "real/"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(search_listing(listing, "*.*", c.recheck), c.expected) << static_cast<int>(c.recheck);
  }
}

TEST_F(DirListingTest, ReadFailsAsASearchOfStarDotStarWould) {
  file("f");
  dir("empty");
  DirListing listing;
  EXPECT_FALSE(listing.read(root_ + "missing/"));
  EXPECT_EQ(listing.failure(), SearchFailure::kMissing);
  EXPECT_FALSE(listing.read(root_ + "f/"));
  EXPECT_EQ(listing.failure(), SearchFailure::kMissing);
  DirSearch search;
  EXPECT_FALSE(search.start(listing, "*.*", Recheck::kNone)) << "a failed listing fails every search";
  EXPECT_EQ(search.failure(), SearchFailure::kMissing);
  EXPECT_TRUE(listing.read(root_ + "empty/")) << "an empty directory still has . and ..";
  EXPECT_EQ(listing.failure(), SearchFailure::kNone);
}

// A directory that may be listed but not searched: the listing's types
// would spare every stat, yet its entries cannot be looked at (nor opened),
// so it fails as unreadable, as when each entry was looked at. Empty, it
// is still searched.
TEST_F(DirListingTest, ListableButNotSearchableDirectoryIsUnreadable) {
  dir("listable");
  file("listable/page.htm");
  dir("listable/sub");
  dir("bare");
  ASSERT_EQ(chmod((root_ + "listable").c_str(), 0444), 0);
  ASSERT_EQ(chmod((root_ + "bare").c_str(), 0444), 0);
  ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    DirListing listing;
    if (listing.read(root_ + "listable/")) _exit(1);
    if (listing.failure() != SearchFailure::kUnreadable) _exit(1);
    DirSearch search;
    if (search.start(root_ + "listable/", "*.htm")) _exit(1);
    if (search.failure() != SearchFailure::kUnreadable) _exit(1);
    if (!listing.read(root_ + "bare/")) _exit(2);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop privileges to test permissions";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the listable directory was read; 2: the empty one was not";
}

// Each kind of entry, classified from readdir's own type and from
// DT_UNKNOWN (a file system that gives no type): the same answer both ways.
TEST_F(DirListingTest, EntryKindsFromTheListingTypeOrFromAStat) {
  file("data", 1234);
  dir("real");
  link("real", "dirlink");
  link("data", "filelink");
  link("filelink", "chain");
  link("nowhere", "dangling");
  link("fifo", "fifolink");
  ASSERT_EQ(mkfifo((root_ + "fifo").c_str(), 0666), 0);
  const std::string sock_path = root_ + "sock";
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  struct sockaddr_un addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const bool have_socket = sock_path.size() < sizeof addr.sun_path;
  if (have_socket) {
    std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr), 0);
  }
  close(sock);
  // A copy of /dev/null's node: opening it would do no harm either.
  const bool have_device = mknod((root_ + "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

  struct Case {
    const char* name;
    EntryKind kind;      // links followed
    EntryKind unfollowed;  // links not followed
    std::uint64_t size;  // of a file
  };
  const EntryKind kFile = EntryKind::kFile, kDir = EntryKind::kDir, kSkip = EntryKind::kSkip,
                  kLink = EntryKind::kLink;
  const Case cases[] = {
      {"data", kFile, kFile, 1234},     {"real", kDir, kDir, 0},
      {"filelink", kFile, kLink, 1234}, {"chain", kFile, kLink, 1234},
      {"dirlink", kSkip, kLink, 0},     {"dangling", kSkip, kLink, 0},
      {"fifo", kSkip, kSkip, 0},        {"fifolink", kSkip, kLink, 0},
      {"sock", kSkip, kSkip, 0},        {"device", kSkip, kSkip, 0},
  };
  DIR* stream = opendir(root_.c_str());
  ASSERT_NE(stream, nullptr);
  std::vector<std::pair<std::string, unsigned char>> listed;
  while (struct dirent* ent = readdir(stream)) listed.emplace_back(ent->d_name, ent->d_type);
  const int fd = open(root_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (const Case& c : cases) {
    if (std::strcmp(c.name, "sock") == 0 && !have_socket) continue;
    if (std::strcmp(c.name, "device") == 0 && !have_device) continue;  // no privilege to make it
    unsigned char type = DT_UNKNOWN;
    for (const auto& l : listed) {
      if (l.first == c.name) type = l.second;
    }
    for (unsigned char given : {type, static_cast<unsigned char>(DT_UNKNOWN)}) {
      for (bool want_size : {false, true}) {
        for (bool follow : {true, false}) {
          SCOPED_TRACE(std::string(c.name) +
                       (given == DT_UNKNOWN ? " DT_UNKNOWN" : " listed type") +
                       (want_size ? " with size" : "") + (follow ? "" : " links not followed"));
          const EntryInfo info = classify_entry(fd, c.name, given, want_size, follow);
          const EntryKind kind = follow ? c.kind : c.unfollowed;
          EXPECT_EQ(info.kind, kind);
          if (kind == EntryKind::kFile && (want_size || info.size_known)) {
            EXPECT_TRUE(info.size_known);
            EXPECT_EQ(info.size, c.size);
          }
        }
      }
    }
  }
  // A name gone since the listing was read is passed over, either way.
  for (unsigned char given : {static_cast<unsigned char>(DT_REG), static_cast<unsigned char>(DT_UNKNOWN)})
    EXPECT_EQ(classify_entry(fd, "vanished", given, true, true).kind, EntryKind::kSkip);
  close(fd);
  closedir(stream);
}

}  // namespace
}  // namespace platform
