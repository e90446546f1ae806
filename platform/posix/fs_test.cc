#include "platform/fs.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/path.h"

namespace platform {
namespace {

class FsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/fsXXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    root_ = std::string(buf.data()) + "/";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + root_ + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not remove " << root_;
  }
  void file(const std::string& rel, const std::string& data) {
    std::FILE* f = std::fopen((root_ + rel).c_str(), "wb");
    ASSERT_NE(f, nullptr) << rel;
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    std::fclose(f);
  }
  std::string root_;
};

TEST_F(FsTest, ExistenceAndDirectories) {
  file("f", "x");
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

  file("t", "abc\x1a" "def");
  EXPECT_TRUE(truncate_file(root_ + "t", 3));
  struct stat st;
  ASSERT_EQ(stat((root_ + "t").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
  EXPECT_FALSE(truncate_file(root_ + "missing", 0));
  EXPECT_FALSE(truncate_file(root_ + "t", ~std::uint64_t{0})) << "length beyond any file";
}

TEST_F(FsTest, FreeSpaceCountsAllFreeBlocks) {
  std::uint64_t bytes = 0;
  ASSERT_TRUE(disk_free_bytes(root_, &bytes));
  struct statvfs vfs;
  ASSERT_EQ(statvfs(root_.c_str(), &vfs), 0);
  std::uint64_t available = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  EXPECT_GE(bytes, available) << "free space must include the blocks reserved for root";
  EXPECT_GT(bytes, 0u);
  EXPECT_FALSE(disk_free_bytes(root_ + "missing/", &bytes));
}

TEST_F(FsTest, VolumeKindAndSerial) {
  EXPECT_EQ(volume_kind("/proc"), 1) << "procfs is neither NTFS nor FAT";
  EXPECT_EQ(volume_kind(root_ + "missing/"), 1) << "no answer counts as other";
  int kind = volume_kind(root_);
  EXPECT_TRUE(kind == 1 || kind == 2 || kind == 4);

  std::uint32_t a = 0;
  std::uint32_t b = 0;
  if (!volume_serial(root_, &a)) GTEST_SKIP() << "the temporary file system reports no id";
  ASSERT_TRUE(volume_serial(root_ + ".", &b));
  EXPECT_EQ(a, b) << "one volume, one serial";
  EXPECT_FALSE(volume_serial(root_ + "missing/", &b));
}

// Real volumes made from images in the temporary tree; each case skips
// when this machine cannot make or mount one.
class FsVolumeTest : public FsTest {
 protected:
  void TearDown() override {
    for (const std::string& m : mounted_) {
      std::string cmd = "umount '" + m + "' >/dev/null 2>&1";
      if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "could not unmount " << m;
    }
    FsTest::TearDown();
  }
  static bool have(const char* tool) {
    std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }
  // Runs `make` on a fresh image, then `mount` with IMG and DIR filled in.
  bool make_volume(const std::string& name, const std::string& make, const std::string& mount) {
    std::string img = root_ + name + ".img";
    std::string dir = root_ + name;
    if (mkdir(dir.c_str(), 0777) != 0) return false;
    std::string cmd = "truncate -s 40M '" + img + "' && " + make + " '" + img + "' >/dev/null 2>&1 && " +
                      mount + " '" + img + "' '" + dir + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    mounted_.push_back(dir);
    return true;
  }
  std::vector<std::string> mounted_;
};

TEST_F(FsVolumeTest, NtfsThroughNtfs3g) {
  if (!have("mkntfs") || !have("ntfs-3g")) GTEST_SKIP() << "mkntfs or ntfs-3g missing (Debian package ntfs-3g)";
  if (!make_volume("ntfs", "mkntfs -F -q -f", "ntfs-3g")) GTEST_SKIP() << "cannot mount an ntfs-3g volume here";
  EXPECT_EQ(volume_kind(root_ + "ntfs/"), 2);
  ASSERT_TRUE(make_directory(root_ + "ntfs/sub"));
  EXPECT_EQ(volume_kind(root_ + "ntfs/sub/"), 2);
  EXPECT_EQ(volume_kind(root_), 1) << "the volume around the mount point";
}

TEST_F(FsVolumeTest, Fat32) {
  if (!have("mkfs.vfat")) GTEST_SKIP() << "mkfs.vfat missing (Debian package dosfstools)";
  if (!make_volume("fat", "mkfs.vfat -F 32", "mount -o loop")) {
    GTEST_SKIP() << "cannot mount a vfat volume here (kernel without vfat, or no loop devices)";
  }
  EXPECT_EQ(volume_kind(root_ + "fat/"), 4);
}

TEST(FsEnv, VariablesAndComputerName) {
  setenv("PLATFORM_TEST_VAR", "on", 1);
  std::string value;
  ASSERT_TRUE(get_env("PLATFORM_TEST_VAR", &value));
  EXPECT_EQ(value, "on");
  setenv("PLATFORM_TEST_VAR", "", 1);
  ASSERT_TRUE(get_env("PLATFORM_TEST_VAR", &value)) << "set but empty is set";
  EXPECT_EQ(value, "");
  unsetenv("PLATFORM_TEST_VAR");
  EXPECT_FALSE(get_env("PLATFORM_TEST_VAR", &value));

  std::string name;
  ASSERT_TRUE(computer_name(&name));
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(name, host);
}

TEST_F(FsTest, HelpFileSearchOrder) {
  ASSERT_EQ(mkdir((root_ + "p1").c_str(), 0777), 0);
  ASSERT_EQ(mkdir((root_ + "p2").c_str(), 0777), 0);
  file("p2/TOOL.hlp", "help");
  file("p2/other.hlp", "help");
  file("p1/other.hlp", "help");
  ASSERT_EQ(mkdir((root_ + "p1/DIR.hlp").c_str(), 0777), 0);
  file("p2/DIR.hlp", "help");
  const char* old_path = std::getenv("PATH");
  std::string saved = old_path != nullptr ? old_path : "";
  setenv("PATH", (root_ + "p1:" + root_ + "p2").c_str(), 1);

  std::string full;
  EXPECT_TRUE(find_help_file("TOOL.hlp", &full));
  EXPECT_EQ(full, root_ + "p2/TOOL.hlp");
  EXPECT_TRUE(find_help_file("other.hlp", &full));
  EXPECT_EQ(full, root_ + "p1/other.hlp") << "PATH is searched in order";
  EXPECT_TRUE(find_help_file("DIR.hlp", &full));
  EXPECT_EQ(full, root_ + "p2/DIR.hlp") << "a directory is no help file";
  EXPECT_FALSE(find_help_file("tool.hlp", &full)) << "names are exact on POSIX";
  EXPECT_FALSE(find_help_file("MISSING.hlp", &full));

  // The current directory comes before PATH.
  std::string cwd = current_directory();
  ASSERT_EQ(chdir((root_ + "p1").c_str()), 0);
  file("p1/TOOL.hlp", "local");
  EXPECT_TRUE(find_help_file("TOOL.hlp", &full));
  EXPECT_EQ(full, root_ + "p1/TOOL.hlp");
  ASSERT_EQ(chdir(cwd.c_str()), 0);

  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace platform
