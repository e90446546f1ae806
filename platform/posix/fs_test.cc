/*
 * Exercises the platform file-system, file-time and environment calls against real files under a
 * per-test temporary root, root_, which ends in a separator, so names are appended straight to it.
 * FsVolumeTest builds image files, formats and mounts them through shell tools, and records each
 * mount point so TearDown can unmount it. Cases that change TZ, PATH or the working directory are
 * process-wide, so they put the old values back at their end. Expected numbers are traced by hand
 * from the conversion rules, not read back from the code under test.
 */
#include "platform/fs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file_times.h"
#include "platform/path.h"
#include "platform/streams.h"
#include "platform/posix/temp_root_for_tests.h"

namespace platform {
namespace {

class FsTest : public TempRootTest {
 protected:
  FsTest() : TempRootTest("fs") {}
};

TEST_F(FsTest, ExistenceAndDirectories) {
  file("f", "x");
  // Symbolic link targets are resolved relative to the link's own directory, so "d" points at
  // root_ + "d", and "nowhere" names nothing.
  ASSERT_EQ(mkdir((root_ + "d").c_str(), 0777), 0);
  ASSERT_EQ(symlink("d", (root_ + "dlink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (root_ + "dangling").c_str()), 0);
  struct Case {
    const char* rel;
    bool exists;
    bool dir;
  };
  const Case cases[] = {
      {"f", true, false},        {"d", true, true},
      {"d/", true, true},        {"dlink", true, true},  // a link to a directory counts
      {"dangling", true, false},  // a new file there would land elsewhere
      {"missing", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_exists(root_ + c.rel), c.exists) << c.rel;
    EXPECT_EQ(is_directory(root_ + c.rel), c.dir) << c.rel;
  }
  EXPECT_FALSE(path_exists(""));
}

TEST_F(FsTest, MakeDirectoryAndTruncate) {
  EXPECT_TRUE(make_directory(root_ + "new"));
  EXPECT_TRUE(is_directory(root_ + "new"));
  EXPECT_FALSE(make_directory(root_ + "new")) << "exists already";
  EXPECT_FALSE(make_directory(root_ + "no/such/parent"));

  // The literal is split because a hex escape takes every following hex digit, and "def" would
  // otherwise become part of the escape.
  file("t", "abc\x1a" "def");
  EXPECT_TRUE(truncate_file(root_ + "t", 3));
  struct stat st;
  ASSERT_EQ(stat((root_ + "t").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
  EXPECT_FALSE(truncate_file(root_ + "missing", 0));
  // ~0 exceeds off_t's maximum, so the range guard refuses it.
  EXPECT_FALSE(truncate_file(root_ + "t", ~std::uint64_t{0})) << "length beyond any file";
}

TEST_F(FsTest, FreeSpaceCountsAllFreeBlocks) {
  std::uint64_t bytes = 0;
  ASSERT_TRUE(disk_free_bytes(root_, &bytes));
  struct statvfs vfs;
  ASSERT_EQ(statvfs(root_.c_str(), &vfs), 0);
  // f_bavail leaves out the reserved blocks, so it bounds the free count from below.
  std::uint64_t available = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  EXPECT_GE(bytes, available) << "free space must include the blocks reserved for root";
  EXPECT_GT(bytes, 0u);
  // statvfs fails on a directory that does not exist.
  EXPECT_FALSE(disk_free_bytes(root_ + "missing/", &bytes));
}

TEST_F(FsTest, VolumeKindAndSerial) {
  // procfs matches neither the NTFS nor the FAT magic numbers.
  EXPECT_EQ(volume_kind("/proc"), 1) << "procfs is neither NTFS nor FAT";
  EXPECT_EQ(volume_kind(root_ + "missing/"), 1) << "no answer counts as other";
  int kind = volume_kind(root_);
  // The file system of the temporary tree varies from machine to machine, so any of the three
  // results is accepted.
  EXPECT_TRUE(kind == 1 || kind == 2 || kind == 4);

  std::uint32_t a = 0;
  std::uint32_t b = 0;
  if (!volume_serial(root_, &a)) GTEST_SKIP() << "the temporary file system reports no id";
  // root_ + "." names the same directory and therefore the same volume.
  ASSERT_TRUE(volume_serial(root_ + ".", &b));
  EXPECT_EQ(a, b) << "one volume, one serial";
  EXPECT_FALSE(volume_serial(root_ + "missing/", &b));
}

// Real volumes made from images in the temporary tree; each case skips
// when this machine cannot make or mount one.
class FsVolumeTest : public FsTest {
 protected:
  // Mount points are unmounted before FsTest::TearDown runs; an unmount that fails is reported as
  // a test failure.
  void TearDown() override {
    for (const std::string& m : mounted_) {
      std::string cmd = "umount '" + m + "' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not unmount " << m;
    }
    FsTest::TearDown();
  }
  static bool have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    // The shell's `command -v` exits with 0 only when the tool can be found.
    return std::system(cmd.c_str()) == 0;
  }
  // Runs `make` on a fresh image, then `mount` with IMG and DIR filled in.
  bool make_volume(const std::string& name, const std::string& make, const std::string& mount) {
    std::string img = root_ + name + ".img";
    std::string dir = root_ + name;
    // mkdir fails if the mount point already exists, so each name can be used only once per test.
    if (mkdir(dir.c_str(), 0777) != 0) return false;
    // The && chain stops at the first failing step; the mount point is recorded only once the
    // mount succeeds, so TearDown never unmounts what was not mounted.
    std::string cmd = "truncate -s 40M '" + img + "' && " + make + " '" + img + "' >/dev/null 2>&1 && " +
                      mount + " '" + img + "' '" + dir + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    mounted_.push_back(dir);
    return true;
  }
  std::vector<std::string> mounted_;
};

// Skips the test, saying why, when this machine cannot mount an NTFS
// volume; fails it where CI requires the volume tests (SUITE_REQUIRE_NTFS=1).
#define SKIP_WITHOUT_NTFS(why)                                                     \
  do {                                                                             \
    const char* required = std::getenv("SUITE_REQUIRE_NTFS");                      \
    if (required != nullptr && std::string(required) == "1")                       \
      FAIL() << "SUITE_REQUIRE_NTFS=1: " << (why);                                 \
    GTEST_SKIP() << (why);                                                         \
  } while (0)

TEST_F(FsVolumeTest, NtfsThroughNtfs3g) {
  if (!have("mkntfs") || !have("ntfs-3g")) SKIP_WITHOUT_NTFS("mkntfs or ntfs-3g missing (Debian package ntfs-3g)");
  if (!make_volume("ntfs", "mkntfs -F -q -f", "ntfs-3g")) SKIP_WITHOUT_NTFS("cannot mount an ntfs-3g volume here");
  EXPECT_EQ(volume_kind(root_ + "ntfs/"), 2);
  ASSERT_TRUE(make_directory(root_ + "ntfs/sub"));
  EXPECT_EQ(volume_kind(root_ + "ntfs/sub/"), 2);
  // root_ itself lies outside the mount, on whatever volume holds the temporary tree.
  EXPECT_EQ(volume_kind(root_), 1) << "the volume around the mount point";
}

// On ntfs-3g the "user." attributes of a directory are its named streams.
TEST_F(FsVolumeTest, NtfsStreamsAndCreationTime) {
  if (!have("mkntfs") || !have("ntfs-3g") || !have("setfattr"))
    SKIP_WITHOUT_NTFS("mkntfs, ntfs-3g or setfattr missing (Debian packages ntfs-3g, attr)");
  if (!make_volume("ntfs", "mkntfs -F -q -f", "ntfs-3g")) SKIP_WITHOUT_NTFS("cannot mount an ntfs-3g volume here");
  const std::string d = root_ + "ntfs/d";
  ASSERT_TRUE(make_directory(d));
  // More than ten, given out of order, one empty, one of 250 bytes.
  const std::string long_name(250, 'L');
  const std::vector<std::pair<std::string, int>> given = {
      {"s12", 12}, {"s03", 3}, {"empty", 0}, {long_name, 1}, {"s01", 1}, {"s02", 2},
      {"s04", 4},  {"s05", 5}, {"s06", 6},   {"s07", 7},     {"s08", 8}, {"s09", 9}};
  for (const auto& g : given) {
    // Each value is g.second copies of 'x', so the stream size equals that number; "empty" gets a
    // zero-length value.
    std::string cmd = "setfattr -n 'user." + g.first + "' -v '" + std::string(g.second, 'x') + "' '" + d + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // read_file_times falls back to this attribute when statx gives no birth time; the test expects
  // the eight bytes back unchanged as the creation time.
  std::string cmd = "setfattr -n system.ntfs_crtime_be -v 0x01d503da75b75280 '" + d + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

  std::vector<StreamEntry> streams;
  ASSERT_EQ(list_directory_streams(d, &streams), StreamListing::kComplete);
  std::vector<std::pair<std::string, std::uint64_t>> got;
  for (const StreamEntry& e : streams) got.emplace_back(e.name, e.size);
  // In plain byte order the name of 'L's would come first, because 'L' sorts before 'e'; here
  // "empty" leads, so the order compares names without regard to case. "s12" follows "s09".
  const std::vector<std::pair<std::string, std::uint64_t>> want = {
      {":empty:$DATA", 0}, {":" + long_name + ":$DATA", 1}, {":s01:$DATA", 1}, {":s02:$DATA", 2},
      {":s03:$DATA", 3},   {":s04:$DATA", 4},   {":s05:$DATA", 5},   {":s06:$DATA", 6},
      {":s07:$DATA", 7},   {":s08:$DATA", 8},   {":s09:$DATA", 9},   {":s12:$DATA", 12}};
  EXPECT_EQ(got, want) << "every stream, in the order NTFS keeps them";

  RawFileTimes times;
  ASSERT_TRUE(read_file_times(d, &times));
  EXPECT_EQ(times.creation, 0x01d503da75b75280ULL) << "the creation time ntfs-3g keeps";
  EXPECT_EQ(stream_time_path(d, ":s01"), d) << "a stream has the times of its directory";

  // Attributes off NTFS are no streams; a missing directory is not opened.
  std::string off = root_ + "plain";
  ASSERT_TRUE(make_directory(off));
  // The result is ignored: whether or not the attribute was set, the listing must come back empty.
  if (std::system(("setfattr -n user.notes -v x '" + off + "' 2>/dev/null").c_str()) != 0) {
    // a file system without user attributes: nothing there to mistake
  }
  EXPECT_EQ(list_directory_streams(off, &streams), StreamListing::kComplete);
  EXPECT_TRUE(streams.empty());
  EXPECT_EQ(list_directory_streams(root_ + "missing", &streams), StreamListing::kNotOpened);
  EXPECT_EQ(enable_backup_privileges(), PrivilegeStep::kDone);
}

TEST_F(FsVolumeTest, Fat32) {
  if (!have("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat missing (Debian package dosfstools)";
  if (!make_volume("fat", "mkfs.vfat -F 32", "mount -o loop")) {
    GTEST_SKIP() << "cannot mount a vfat volume here (kernel without vfat, or no loop devices)";
  }
  EXPECT_EQ(volume_kind(root_ + "fat/"), 4);
}

TEST_F(FsTest, FileTimesOfAFile) {
  file("f", "x");
  // 2010-08-30 12:55:30.25 UTC written, 2021-03-04 12:55:00 UTC read.
  struct timespec ts[2];
  // utimensat takes the access time first and the modification time second.
  ts[0].tv_sec = 1614862500;
  ts[0].tv_nsec = 0;
  ts[1].tv_sec = 1283172930;
  ts[1].tv_nsec = 250000099;  // below the 100 ns unit: dropped
  ASSERT_EQ(utimensat(AT_FDCWD, (root_ + "f").c_str(), ts, 0), 0);
  RawFileTimes t;
  ASSERT_TRUE(read_file_times(root_ + "f", &t));
  // (1283172930 + 11644473600) × 10^7 = 129276465300000000, plus 250000099 / 100 = 2500000, gives
  // 129276465302500000.
  EXPECT_EQ(t.write, 129276465302500000ULL);
  EXPECT_EQ(t.access, (1614862500ULL + 11644473600ULL) * 10000000ULL);
  // A birth time is stamped when the file is made, after the 2010 write time that was set back.
  EXPECT_TRUE(t.creation == 0 || t.creation > t.write) << "a birth time, or none; never the change time";
  EXPECT_FALSE(read_file_times(root_ + "missing", &t));
}

// Local times follow TZ when it is set.
TEST(FileTimeParts, UtcAndLocalByZone) {
  const char* old_tz = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = old_tz != nullptr ? old_tz : "";
  struct Case {
    const char* tz;
    bool local;
    int day, hour, minute;
  };
  // POSIX TZ offsets count hours west of UTC: "XST-5" is five hours ahead, giving 17:55; "YST+13"
  // is thirteen hours behind, giving 23:55 on the 29th.
  const Case cases[] = {
      {"XST-5", false, 30, 12, 55},  // UTC whatever the zone
      {"XST-5", true, 30, 17, 55},
      {"YST+13", true, 29, 23, 55},  // the day before
      {"UTC0", true, 30, 12, 55},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    CalendarParts p;
    ASSERT_TRUE(file_time_parts(129276465302500000ULL, c.local, &p)) << c.tz;
    EXPECT_EQ(p.year, 2010) << c.tz;
    EXPECT_EQ(p.month, 8) << c.tz;
    EXPECT_EQ(p.day, c.day) << c.tz;
    EXPECT_EQ(p.hour, c.hour) << c.tz;
    EXPECT_EQ(p.minute, c.minute) << c.tz;
    EXPECT_EQ(p.second, 30) << c.tz;
    // (129276465302500000 mod 10^7) / 10^4 = 2500000 / 10000 = 250.
    EXPECT_EQ(p.millisecond, 250) << c.tz;
  }
  CalendarParts p;
  // This is INT64_MAX + 1, the smallest value that file_time_parts refuses.
  EXPECT_FALSE(file_time_parts(0x8000000000000000ULL, false, &p)) << "beyond the range Windows takes";
  if (old_tz != nullptr)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // Restoring the zone and calling tzset lets later local conversions in this process see the old
  // zone again.
  tzset();
}

TEST(FsEnv, VariablesAndComputerName) {
  setenv("PLATFORM_TEST_VAR", "on", 1);
  std::string value;
  ASSERT_TRUE(get_env("PLATFORM_TEST_VAR", &value));
  EXPECT_EQ(value, "on");
  setenv("PLATFORM_TEST_VAR", "", 1);
  // A variable that is set but empty still counts as set, unlike one that has been unset.
  ASSERT_TRUE(get_env("PLATFORM_TEST_VAR", &value)) << "set but empty is set";
  EXPECT_EQ(value, "");
  unsetenv("PLATFORM_TEST_VAR");
  EXPECT_FALSE(get_env("PLATFORM_TEST_VAR", &value));

  std::string name;
  ASSERT_TRUE(computer_name(&name));
  char host[256] = {};
  // The buffer is zero-filled and one byte is held back, so it stays terminated even if the name
  // is cut short.
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(name, host);
}

TEST_F(FsTest, HelpFileSearchOrder) {
  // TOOL.hlp is only in p2, other.hlp is in both directories, and DIR.hlp is a directory in p1 but
  // a file in p2.
  ASSERT_EQ(mkdir((root_ + "p1").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((root_ + "p2").c_str(), 0777), 0);
  file("p2/TOOL.hlp", "help");
  file("p2/other.hlp", "help");
  file("p1/other.hlp", "help");
  ASSERT_EQ(mkdir((root_ + "p1/DIR.hlp").c_str(), 0777), 0);
  file("p2/DIR.hlp", "help");
  const char* old_path = std::getenv("PATH");
  std::string saved = old_path != nullptr ? old_path : "";
  // p1 is placed before p2 in PATH.
  setenv("PATH", (root_ + "p1:" + root_ + "p2").c_str(), 1);

  std::string full;
  EXPECT_TRUE(find_help_file("TOOL.hlp", &full));
  EXPECT_EQ(full, root_ + "p2/TOOL.hlp");
  EXPECT_TRUE(find_help_file("other.hlp", &full));
  EXPECT_EQ(full, root_ + "p1/other.hlp") << "PATH is searched in order";
  EXPECT_TRUE(find_help_file("DIR.hlp", &full));
  EXPECT_EQ(full, root_ + "p2/DIR.hlp") << "a directory is no help file";
  // The lowercase name does not match "TOOL.hlp".
  EXPECT_FALSE(find_help_file("tool.hlp", &full)) << "names are exact on POSIX";
  EXPECT_FALSE(find_help_file("MISSING.hlp", &full));

  // The current directory comes before PATH.
  std::string cwd = current_directory();
  // With p1 as the working directory and its own TOOL.hlp, the search finds p1's copy ahead of
  // p2's.
  ASSERT_EQ(chdir((root_ + "p1").c_str()), 0);
  file("p1/TOOL.hlp", "local");
  EXPECT_TRUE(find_help_file("TOOL.hlp", &full));
  EXPECT_EQ(full, root_ + "p1/TOOL.hlp");
  ASSERT_EQ(chdir(cwd.c_str()), 0);

  // PATH is put back for the tests that run after this one.
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace platform
