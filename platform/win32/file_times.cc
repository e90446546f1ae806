// Win32 file times: the object opened with backup semantics (directories
// and streams open too) and asked for its information by handle.
#include "platform/file_times.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/win32/wide_path.h"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Joins the two 32-bit halves of a FILETIME into one count, high half shifted up: for example high
// 1 and low 2 give 0x100000002, which is 4294967298.
std::uint64_t to_u64(const FILETIME& ft) {
  return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

}  // namespace

// Opens the object only to read its attributes, with backup semantics, then takes all three times
// from one GetFileInformationByHandle call.
bool read_file_times(const std::string& path, RawFileTimes* times) {
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return false;
  // Reading the attributes needs no right to the data.
  HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  // The handle is closed before the result is checked, so it is released on both success and
  // failure.
  CloseHandle(h);
  if (!ok) return false;
  // `times` is written only after every step has succeeded; on any failure it is left as it was.
  times->creation = to_u64(info.ftCreationTime);
  times->access = to_u64(info.ftLastAccessTime);
  times->write = to_u64(info.ftLastWriteTime);
  return true;
}

// Does the reverse of to_u64, splitting the count back into its halves, and optionally shifts it
// from UTC to local time before breaking it into calendar fields.
bool file_time_parts(std::uint64_t time, bool local, CalendarParts* parts) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(time & 0xffffffffULL);
  ft.dwHighDateTime = static_cast<DWORD>(time >> 32);
  // The copy starts as the input, so when `local` is false the time is converted unchanged.
  FILETIME converted = ft;
  if (local && !FileTimeToLocalFileTime(&ft, &converted)) return false;
  SYSTEMTIME st;
  // If either conversion fails, false is returned and `parts` is left as it was.
  if (!FileTimeToSystemTime(&converted, &st)) return false;
  parts->year = st.wYear;
  parts->month = st.wMonth;
  parts->day = st.wDay;
  parts->hour = st.wHour;
  parts->minute = st.wMinute;
  parts->second = st.wSecond;
  parts->millisecond = st.wMilliseconds;
  return true;
}

}  // namespace platform
