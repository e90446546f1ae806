// For the POSIX platform tests: a fresh directory of their own under the
// temporary directory, and its removal.
#ifndef PLATFORM_POSIX_TEMP_ROOT_FOR_TESTS_H_
#define PLATFORM_POSIX_TEMP_ROOT_FOR_TESTS_H_

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace platform {

/// Makes a new directory $TMPDIR/<prefix>XXXXXX (/tmp without TMPDIR);
/// returns its path ending in '/', or "" when it cannot be made.
inline std::string make_temp_root(const char* prefix) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string templ =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + prefix + "XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) return "";
  return std::string(buf.data()) + "/";
}

/// Removes `root` and all below it, after giving back the permissions a
/// test took away; false when that fails.
inline bool remove_temp_root(const std::string& root) {
  if (root.empty()) return true;
  const std::string cmd = "chmod -R u+rwx '" + root + "' 2>/dev/null; rm -rf '" + root + "'";
  return std::system(cmd.c_str()) == 0;
}

/// A test fixture with a fresh directory `root_` (ending in '/') of its
/// own, removed afterwards, and makers of files, directories and links in
/// it (paths relative to the root).
class TempRootTest : public ::testing::Test {
 protected:
  explicit TempRootTest(const char* prefix) : prefix_(prefix) {}
  void SetUp() override {
    root_ = make_temp_root(prefix_);
    ASSERT_FALSE(root_.empty());
  }
  void TearDown() override {
    if (!remove_temp_root(root_)) ADD_FAILURE() << "could not remove " << root_;
  }

  void file(const std::string& rel, const std::string& data) {
    std::FILE* f = std::fopen((root_ + rel).c_str(), "wb");
    ASSERT_NE(f, nullptr) << rel;
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
    std::fclose(f);
  }
  void file(const std::string& rel, std::size_t size = 0) { file(rel, std::string(size, 'x')); }
  void dir(const std::string& rel) { ASSERT_EQ(mkdir((root_ + rel).c_str(), 0777), 0) << rel; }
  void link(const std::string& target, const std::string& rel) {
    ASSERT_EQ(symlink(target.c_str(), (root_ + rel).c_str()), 0) << rel;
  }

  std::string root_;

 private:
  const char* prefix_;
};

}  // namespace platform

#endif  // PLATFORM_POSIX_TEMP_ROOT_FOR_TESTS_H_
