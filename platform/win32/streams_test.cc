// The Win32 stream listing on a real directory. Wine does not implement
// BackupRead and BackupSeek; there the tests skip, saying so.
#include "platform/streams.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/file_times.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// True when the system answers a backup read of `dir`; false with the
// reason when it does not implement one.
bool backup_read_works(const std::string& dir, std::string* why) {
  // Probes the system with one short backup read, so that unsupported platforms skip instead of
  // failing.
  HANDLE h = CreateFileA(dir.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    *why = "the directory cannot be opened with backup semantics here";
    return false;
  }
  BYTE header[20];
  DWORD got = 0;
  LPVOID context = nullptr;
  const BOOL ok = BackupRead(h, header, sizeof(header), &got, FALSE, TRUE, &context);
  // The error is saved before the cleanup read, because that call could overwrite it.
  const DWORD error = GetLastError();
  // A context that was created is released with the abort flag, the same way BackupReader does.
  if (context != nullptr) BackupRead(h, nullptr, 0, &got, TRUE, FALSE, &context);
  CloseHandle(h);
  // Any other failure still returns true, so the real test runs and reports it rather than
  // skipping.
  if (!ok && (error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED)) {
    *why = "BackupRead/BackupSeek are not implemented here (Wine)";
    return false;
  }
  return true;
}

class Win32StreamsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // A random directory name keeps separate runs from colliding.
    root_ = fs::temp_directory_path() / ("w32streams_" + std::to_string(rd()));
    fs::create_directories(root_);
    dir_ = root_.string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path root_;
  std::string dir_;
};

TEST_F(Win32StreamsTest, NamedStreamsOfADirectory) {
  std::string why;
  if (!backup_read_works(dir_, &why)) GTEST_SKIP() << why;
  // "dir:notes" with CREATE_NEW makes a named stream on the directory itself. Volumes without
  // named streams refuse it.
  HANDLE s = CreateFileA((dir_ + ":notes").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (s == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this volume keeps no named streams (not NTFS)";
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(s, "hello", 5, &written, nullptr));
  CloseHandle(s);

  std::vector<StreamEntry> streams;
  // The five bytes of "hello" give the expected size. The system reports the name together with
  // its ":$DATA" type.
  ASSERT_EQ(list_directory_streams(dir_, &streams), StreamListing::kComplete);
  ASSERT_EQ(streams.size(), 1u) << "unnamed streams (security data) are left out";
  EXPECT_EQ(streams[0].name, ":notes:$DATA");
  EXPECT_EQ(streams[0].size, 5u);

  // The stream's path is the directory's path with the cut name appended.
  EXPECT_EQ(stream_time_path(dir_, ":notes"), dir_ + ":notes");
  RawFileTimes times;
  EXPECT_TRUE(read_file_times(dir_ + ":notes", &times)) << "a stream opens with backup semantics";
  EXPECT_EQ(enable_backup_privileges(), PrivilegeStep::kDone);
}

TEST_F(Win32StreamsTest, MissingDirectoryIsNotOpened) {
  std::vector<StreamEntry> streams;
  // The name under the temporary directory does not exist, so the open fails and the vector stays
  // empty.
  EXPECT_EQ(list_directory_streams(dir_ + "\\missing", &streams), StreamListing::kNotOpened);
  EXPECT_TRUE(streams.empty());
}

}  // namespace
}  // namespace platform
