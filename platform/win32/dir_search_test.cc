// The Win32 directory search and queries, on a real temporary directory.
#include "platform/dir_search.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory under the system's temporary folder holding Sub, b.htm of 5
// bytes, an empty A.htm and c.txt of 1 byte; dir_ is its path ending in kPathSep, the form
// DirSearch::start and DirListing::read are given.
class Win32SearchTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random number in the name keeps runs at the same time from sharing one directory.
    root_ = fs::temp_directory_path() / ("w32search_" + std::to_string(rd()));
    fs::create_directories(root_ / "Sub");
    write("b.htm", "12345");
    write("A.htm", "");
    write("c.txt", "x");
    dir_ = root_.string() + kPathSep;
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form of remove_all does not throw, so a file left open cannot turn tear-down
    // into a failure of its own.
    fs::remove_all(root_, ec);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
  }
  // An empty result stands both for a start that failed and for a search that found nothing; the
  // tests that need the difference call start themselves.
  std::vector<DirEntry> find(const std::string& pattern) {
    std::vector<DirEntry> found;
    DirSearch search;
    if (!search.start(dir_, pattern)) return found;
    DirEntry e;
    while (search.next(&e)) found.push_back(e);
    return found;
  }
  static std::vector<std::string> names(const std::vector<DirEntry>& entries) {
    std::vector<std::string> out;
    for (const DirEntry& e : entries) out.push_back(e.name);
    return out;
  }

  fs::path root_;
  std::string dir_;
};

TEST_F(Win32SearchTest, FindsWhatThePatternMatchesWithKindAndSize) {
  std::vector<DirEntry> all = find("*.*");
  // Six at least: ".", "..", Sub, b.htm, A.htm and c.txt.
  ASSERT_GE(all.size(), 6u);
  // Not a volume root: "." and ".." come first.
  EXPECT_EQ(all[0].name, ".");
  EXPECT_EQ(all[1].name, "..");
  bool saw_sub = false, saw_b = false;
  for (const DirEntry& e : all) {
    if (e.name == "Sub") saw_sub = e.is_dir;
    if (e.name == "b.htm") saw_b = !e.is_dir && e.size == 5;
  }
  EXPECT_TRUE(saw_sub);
  EXPECT_TRUE(saw_b);

  // Two: A.htm and b.htm, whatever the case of the pattern and the names.
  std::vector<std::string> htm = names(find("*.HTM"));  // letters without case
  EXPECT_EQ(htm.size(), 2u);
  EXPECT_TRUE(find("*.none").empty());
  DirSearch missing;
  // A search in a directory that is not there fails at start.
  EXPECT_FALSE(missing.start(dir_ + "absent" + kPathSep, "*.*"));
}

TEST_F(Win32SearchTest, FilesTheRunCreatedAreNotReported) {
  write("new.htm", "made by the run");
  note_created_file(dir_ + "new.htm");
  // The only match is the file the run noted, so advance passes over it, start fails with no match
  // and find returns nothing.
  EXPECT_EQ(names(find("new.htm")), std::vector<std::string>{});
  std::vector<std::string> htm = names(find("*.htm"));
  // Still A.htm and b.htm: new.htm is matched by the pattern but left out.
  EXPECT_EQ(htm.size(), 2u);
  for (const std::string& n : htm) EXPECT_NE(n, "new.htm");
  // The registry knows the name in any letter case, as the file system does.
  EXPECT_TRUE(is_created_file(dir_ + "NEW.HTM"));
}

// A listing steps through what "*.*" finds; a search of it for a pattern
// finds what a search of its own would, files the run made left out.
TEST_F(Win32SearchTest, ListingServesTheWalkAndEveryPattern) {
  DirListing listing;
  ASSERT_TRUE(listing.read(dir_));
  std::vector<std::string> listed;
  DirEntry e;
  while (listing.next(&e)) listed.push_back(e.name);
  // Both are "*.*" searches of one directory, so the names come in the same order.
  EXPECT_EQ(listed, names(find("*.*")));
  EXPECT_EQ(listing.failure(), SearchFailure::kNone);
  // Made after the listing was read: a pattern search of the listing is a fresh find-first, which
  // sees the file and must leave it out as find does.
  write("made.htm", "by the run");
  note_created_file(dir_ + "made.htm");
  for (const char* pattern : {"*.htm", "*.TXT", "Sub", "*.none"}) {
    DirSearch search;
    std::vector<DirEntry> found;
    // The Recheck value makes no difference on Win32.
    if (search.start(listing, pattern, DirSearch::Recheck::kNone)) {
      while (search.next(&e)) found.push_back(e);
    }
    const std::vector<DirEntry> own = find(pattern);
    EXPECT_EQ(names(found), names(own)) << pattern;
    // Sizes are compared pair by pair up to the shorter list; a difference in length already fails
    // the names check above.
    for (std::size_t i = 0; i < found.size() && i < own.size(); ++i)
      EXPECT_EQ(found[i].size, own[i].size) << pattern << " " << found[i].name;
  }
  DirListing missing;
  EXPECT_FALSE(missing.read(dir_ + "absent" + kPathSep));
  EXPECT_EQ(missing.failure(), SearchFailure::kMissing);
}

// A symbolic link to a file is a file reparse point in the listing: named
// a link when links are not followed, and then not opened through either.
TEST_F(Win32SearchTest, FileLinksAreLinksUnlessFollowed) {
  const std::string link = dir_ + "link.htm";
  // (2: SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE, for developer mode.)
  if (!CreateSymbolicLinkA(link.c_str(), (dir_ + "b.htm").c_str(), 2) &&
      !CreateSymbolicLinkA(link.c_str(), (dir_ + "b.htm").c_str(), 0))
    GTEST_SKIP() << "no symbolic link can be made here (no privilege to make one)";
  // (Wine answers that it made one, and makes nothing.)
  const DWORD attrs = GetFileAttributesA(link.c_str());
  // Only a reparse point at the name counts as a link made.
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    GTEST_SKIP() << "the system made no symbolic link (Wine)";
  // Under either mode the link is listed as a file; it is named a link only when links are not
  // followed.
  for (Links links : {Links::kFollowToFiles, Links::kNotFollowed}) {
    DirListing listing;
    ASSERT_TRUE(listing.read(dir_, links));
    DirEntry e;
    bool seen = false;
    while (listing.next(&e)) {
      if (e.name != "link.htm") continue;
      seen = true;
      EXPECT_FALSE(e.is_dir);
      EXPECT_EQ(e.is_link, links == Links::kNotFollowed);
    }
    EXPECT_TRUE(seen);
  }
  // Followed, the link opens its target; not followed, open_input refuses the reparse point and
  // gives nullptr.
  std::FILE* through = open_input(link, true);
  EXPECT_NE(through, nullptr);
  if (through != nullptr) std::fclose(through);
  EXPECT_EQ(open_input(link, false), nullptr);
}

TEST_F(Win32SearchTest, QueriesAnswerForARealDirectory) {
  EXPECT_TRUE(is_directory(dir_));
  EXPECT_TRUE(path_exists(dir_ + "c.txt"));
  EXPECT_FALSE(is_directory(dir_ + "c.txt"));
  // From 5 bytes down to 2.
  EXPECT_TRUE(truncate_file(dir_ + "b.htm", 2));
  EXPECT_EQ(fs::file_size(root_ / "b.htm"), 2u);
  std::string cwd = current_directory();
  ASSERT_TRUE(has_drive_letter(cwd)) << cwd;
  std::uint64_t free_bytes = 0;
  // The drive root of the current directory, such as "C:" followed by the separator.
  EXPECT_TRUE(disk_free_bytes(cwd.substr(0, 2) + kPathSep, &free_bytes));
  int kind = volume_kind(dir_);
  EXPECT_TRUE(kind == 1 || kind == 2 || kind == 4) << kind;
  std::string host;
  EXPECT_TRUE(computer_name(&host));
  EXPECT_FALSE(host.empty());
  // full_path resolves "..": Sub, then up again, then c.txt is the c.txt in dir_ itself.
  EXPECT_EQ(full_path(dir_ + "Sub" + kPathSep + ".." + kPathSep + "c.txt"), dir_ + "c.txt");
}

}  // namespace
}  // namespace platform
