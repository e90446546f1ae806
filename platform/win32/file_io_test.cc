// The Win32 opening of a file of the run's record: a file on a disk or a
// character device is taken, a named pipe or a directory refused at once.
#include "platform/file_io.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

class Win32RecordTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("w32record_" + std::to_string(rd()));
    fs::create_directories(root_ / "folder");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string at(const char* name) const { return (root_ / name).string(); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path root_;
};

TEST_F(Win32RecordTest, FileIsReadFromItsStartAndWrittenAtItsEnd) {
  const std::string path = at("run.log");
  std::ofstream(path, std::ios::binary) << "earlier run\n";
  bool regular = false;
  std::FILE* f = open_record(path, &regular);
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(regular);
  ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
  char first = '\0';
  EXPECT_EQ(std::fread(&first, 1, 1, f), 1u);
  EXPECT_EQ(first, 'e');
  ASSERT_TRUE(truncate_record(f, 7));
  ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
  use_text_mode(f);
  std::fputs("\nnew\n", f);
  ASSERT_EQ(std::fclose(f), 0);
  EXPECT_EQ(read(path), "earlier\r\nnew\r\n");

  f = open_record(at("new.log"), &regular);
  ASSERT_NE(f, nullptr) << "a missing file is created";
  EXPECT_TRUE(regular);
  std::fclose(f);
}

TEST_F(Win32RecordTest, DeviceIsTakenPipeAndDirectoryAreRefused) {
  bool regular = true;
  std::FILE* f = open_record("NUL", &regular);
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(regular) << "a device has no contents to examine";
  std::fclose(f);

  EXPECT_EQ(open_record(at("folder"), &regular), nullptr);

  // A pipe waiting for its client: the open answers at once, and refuses.
  const std::string name = "\\\\.\\pipe\\w32record_" + std::to_string(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                 4096, 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  EXPECT_EQ(open_record(name, &regular), nullptr);
  CloseHandle(pipe);
}

}  // namespace
}  // namespace platform
