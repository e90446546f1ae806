#include "base/run_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/path.h"

namespace {

namespace fs = std::filesystem;

class RunLogTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = (fs::temp_directory_path() / "run_log_test").string();
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  // `rel` under the scratch folder, '/' turned into the separator.
  std::string at(std::string rel) const {
    for (char& c : rel) {
      if (c == '/') c = platform::kPathSep;
    }
    return root_ + platform::kPathSep + rel;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string root_;
};

TEST_F(RunLogTest, MissingDirectoriesAreMadeAndNamed) {
  const struct {
    const char* what;
    std::string path;
    std::vector<std::string> made;  // in the order named
    std::string printed;
  } cases[] = {
      {"all three missing", at("a/b/c/run.log"), {at("a"), at("a/b"), at("a/b/c")},
       "Creating (log\\error) directory:  " + at("a") + "\n" +
           "Creating (log\\error) directory:  " + at("a/b") + "\n" +
           "Creating (log) directory:  " + at("a/b/c") + "\n"},
      {"the directory exists", at("a/b/c/other.log"), {}, ""},
      {"one level missing", at("a/d/run.log"), {at("a/d")},
       "Creating (log) directory:  " + at("a/d") + "\n"},
      {"no directory part", "acct-ing", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(make_log_dirs(c.path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    for (const std::string& dir : c.made) EXPECT_TRUE(fs::is_directory(dir)) << dir;
  }
}

TEST_F(RunLogTest, AccountingFileGetsAStarLineAfterItsLastRealLine) {
  const std::string path = at("logs/run.log");
  fs::create_directories(at("logs"));
  {
    std::ofstream out(path, std::ios::binary);
    out << "earlier block\n" << std::string(20, '\x1a');
  }
  testing::internal::CaptureStdout();
  std::FILE* f = open_accounting(path);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(f, nullptr);
  std::fputs("next\n", f);
  std::fclose(f);
  EXPECT_EQ(read(path), "earlier block\n" + std::string(platform::kLineEnd) +
                            std::string(40, '*') + platform::kLineEnd + "next" +
                            platform::kLineEnd);
}

TEST_F(RunLogTest, AccountingFileThatCannotBeOpenedIsReported) {
  // A directory stands where the file should be.
  fs::create_directories(at("taken.log"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_accounting(at("taken.log")), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Can't open accounting file " + at("taken.log") + "\n");
}

}  // namespace
