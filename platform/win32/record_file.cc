// Win32 record files: a file on a disk only, each record written at the end
// and a write that fell short cut back.
#include "platform/record_file.h"

#include <windows.h>

#include "platform/win32/wide_path.h"

namespace platform {
namespace {

HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

}  // namespace

RecordFile::~RecordFile() {
  if (is_open()) close();
}

bool RecordFile::open(const std::string& path) {
  if (is_open() || path.empty()) return false;
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return false;
  const DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return false;
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // A console, a pipe or a device is no record.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool RecordFile::append(const void* data, std::size_t size) {
  if (!is_open()) return false;
  const HANDLE h = as_handle(handle_);
  LARGE_INTEGER zero = {};
  LARGE_INTEGER start = {};
  if (!SetFilePointerEx(h, zero, &start, FILE_END)) return false;
  DWORD written = 0;
  const BOOL ok = WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr);
  if (ok && written == size) return true;
  if (written > 0 && SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) SetEndOfFile(h);
  return false;
}

bool RecordFile::close() {
  if (!is_open()) return false;
  const HANDLE h = as_handle(handle_);
  handle_ = kClosed;
  return CloseHandle(h) != 0;
}

}  // namespace platform
