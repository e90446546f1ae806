// Win32 named streams: a backup read of the directory, opened with backup
// semantics, that reads every stream header and name and seeks over the
// stream's data.
#include "platform/streams.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win32/wide_path.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The fixed part of a stream header: identifier, attributes, size, name size.
constexpr DWORD kHeaderSize = offsetof(WIN32_STREAM_ID, cStreamName);

// The directory handle and its backup-read context; the destructor
// releases the context (a read with the abort flag) and closes the handle.
class BackupReader {
 public:
  explicit BackupReader(HANDLE h) : h_(h) {}
  ~BackupReader() {
    if (context_ != nullptr) {
      DWORD got = 0;
      BackupRead(h_, nullptr, 0, &got, TRUE, FALSE, &context_);
    }
    CloseHandle(h_);
  }
  BackupReader(const BackupReader&) = delete;
  BackupReader& operator=(const BackupReader&) = delete;

  // Reads up to `size` bytes, security data included; false on failure.
  bool read(void* buf, DWORD size, DWORD* got) {
    return BackupRead(h_, static_cast<BYTE*>(buf), size, got, FALSE, TRUE, &context_) != 0;
  }
  // Moves past the rest of the current stream's data: the seek stops at
  // the stream's end whatever amount is asked for.
  void skip_stream_data() {
    DWORD low = 0;
    DWORD high = 0;
    BackupSeek(h_, 0xFFFFFFFFUL, 0x7FFFFFFFUL, &low, &high, &context_);
  }

 private:
  HANDLE h_;
  LPVOID context_ = nullptr;
};

}  // namespace

StreamListing list_directory_streams(const std::string& dir, std::vector<StreamEntry>* streams) {
  streams->clear();
  const std::wstring wide = wide_path(dir);
  if (wide.empty()) return StreamListing::kNotOpened;
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return StreamListing::kNotOpened;
  BackupReader reader(h);
  for (;;) {
    WIN32_STREAM_ID header;
    DWORD got = 0;
    if (!reader.read(&header, kHeaderSize, &got)) return StreamListing::kHeaderFailed;
    if (got < kHeaderSize) return StreamListing::kComplete;  // end of the backup data
    if (header.dwStreamNameSize != 0) {
      // Names of data and security streams are empty; a name marks a named
      // stream. Its size comes from the system, in bytes of UTF-16.
      std::vector<wchar_t> name((header.dwStreamNameSize + 1) / sizeof(wchar_t), L'\0');
      DWORD name_got = 0;
      if (!reader.read(name.data(), header.dwStreamNameSize, &name_got)) {
        return StreamListing::kNameFailed;
      }
      if (name_got < header.dwStreamNameSize) return StreamListing::kComplete;
      StreamEntry entry;
      entry.attributes = header.dwStreamAttributes;
      entry.size = static_cast<std::uint64_t>(header.Size.QuadPart);
      entry.name_length = header.dwStreamNameSize;
      name.resize(name_got / sizeof(wchar_t));
      entry.name = utf8_text(name.data(), name.size());
      streams->push_back(std::move(entry));
    }
    if (header.Size.QuadPart > 0) reader.skip_stream_data();
  }
}

PrivilegeStep enable_backup_privileges() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return PrivilegeStep::kTokenOpenFailed;
  }
  // TOKEN_PRIVILEGES holds one entry; room is made for the second.
  std::vector<unsigned char> buf(sizeof(TOKEN_PRIVILEGES) + sizeof(LUID_AND_ATTRIBUTES));
  TOKEN_PRIVILEGES* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(buf.data());
  privileges->PrivilegeCount = 2;
  LUID_AND_ATTRIBUTES* entries = privileges->Privileges;
  PrivilegeStep step = PrivilegeStep::kDone;
  if (!LookupPrivilegeValueA(nullptr, "SeBackupPrivilege", &entries[0].Luid)) {
    step = PrivilegeStep::kBackupLookupFailed;
  } else if (!LookupPrivilegeValueA(nullptr, "SeRestorePrivilege", &entries[1].Luid)) {
    step = PrivilegeStep::kRestoreLookupFailed;
  } else {
    entries[0].Attributes = SE_PRIVILEGE_ENABLED;
    entries[1].Attributes = SE_PRIVILEGE_ENABLED;
    // A user without the rights goes on; opening the directory decides.
    AdjustTokenPrivileges(token, FALSE, privileges, 0, nullptr, nullptr);
  }
  CloseHandle(token);
  return step;
}

std::string stream_time_path(const std::string& dir, const std::string& cut_name) {
  return dir + cut_name;
}

}  // namespace platform
