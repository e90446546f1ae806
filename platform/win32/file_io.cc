// Win32 file opening: inputs read-only and only when they are files on a
// disk, outputs replaced rather than written through links.
#include "platform/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Puts the handle into a C stream; closes it when that fails.
std::FILE* to_stream(HANDLE h, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), flags);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, mode);
  if (f == nullptr) _close(fd);
  return f;
}

// A file that may be reused as the output: a plain file, no reparse point
// (symbolic link), no other names.
bool is_sole_plain_file(const BY_HANDLE_FILE_INFORMATION& info) {
  const DWORD a = info.dwFileAttributes;
  return (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
         info.nNumberOfLinks == 1;
}

// Opens what stands at `path` itself (a link, not its target) and tells
// whether it can be emptied and reused; the handle is returned open in
// `*h` when it can.
enum class Existing { kReuse, kReplace, kDirectory, kFailed };
Existing open_existing(const std::string& path, HANDLE* h) {
  *h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (*h == INVALID_HANDLE_VALUE) {
    const DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return Existing::kDirectory;
    return Existing::kFailed;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(*h, &info) && is_sole_plain_file(info) &&
      GetFileType(*h) == FILE_TYPE_DISK) {
    return Existing::kReuse;
  }
  CloseHandle(*h);
  *h = INVALID_HANDLE_VALUE;
  return Existing::kReplace;
}

}  // namespace

std::FILE* open_input(const std::string& path) {
  if (path.empty()) return nullptr;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    CloseHandle(h);
    return nullptr;
  }
  return to_stream(h, _O_RDONLY | _O_BINARY, "rb");
}

std::FILE* create_output(const std::string& path, bool text, bool* existed) {
  *existed = false;
  if (path.empty()) return nullptr;
  const int flags = text ? _O_TEXT : _O_BINARY;
  const char* mode = text ? "w+" : "w+b";
  for (int round = 0; round < 4; ++round) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return to_stream(h, flags, mode);
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return nullptr;
    *existed = true;
    switch (open_existing(path, &h)) {
      case Existing::kReuse:
        if (!SetEndOfFile(h)) {
          CloseHandle(h);
          return nullptr;
        }
        return to_stream(h, flags, mode);
      case Existing::kReplace:
        // The name is removed; the file behind it keeps its other names.
        if (!DeleteFileA(path.c_str())) return nullptr;
        break;
      case Existing::kDirectory:
      case Existing::kFailed:
        return nullptr;
    }
  }
  return nullptr;
}

bool remove_file(const std::string& path) { return !path.empty() && DeleteFileA(path.c_str()) != 0; }

void make_write_signals_failures() {}

}  // namespace platform
