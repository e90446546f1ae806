// Win32 file opening: inputs read-only and only when they are files on a
// disk, outputs replaced rather than written through links.
#include "platform/file_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win32/wide_path.h"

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
Existing open_existing(const std::wstring& path, HANDLE* h) {
  *h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (*h == INVALID_HANDLE_VALUE) {
    const DWORD attrs = GetFileAttributesW(path.c_str());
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

// Takes the name `path` away from what stands there, leaving the file
// behind it its other names. A file still open elsewhere (the input, when
// the name is a hard link to it) keeps a name it is deleted under until its
// last handle closes, so the name is first moved aside and removed there.
bool remove_name(const std::wstring& path) {
  for (unsigned n = 0; n < 100; ++n) {
    const std::wstring aside =
        path + L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
    if (MoveFileExW(path.c_str(), aside.c_str(), 0)) {
      DeleteFileW(aside.c_str());
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
  }
  return false;
}

}  // namespace

std::FILE* open_input(const std::string& path, bool through_link) {
  const std::wstring wide = wide_path(path);
  if (path.empty() || wide.empty()) return nullptr;
  // Without following, the reparse point itself is opened, and refused
  // below: nothing is read through it.
  const DWORD flags = FILE_ATTRIBUTE_NORMAL | (through_link ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, flags,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      (!through_link && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    CloseHandle(h);
    return nullptr;
  }
  return to_stream(h, _O_RDONLY | _O_BINARY, "rb");
}

std::FILE* create_output(const std::string& path, bool text, bool* existed, bool* to_empty) {
  *existed = false;
  if (to_empty != nullptr) *to_empty = false;
  const std::wstring wide = wide_path(path);
  if (path.empty() || wide.empty()) return nullptr;
  const int flags = text ? _O_TEXT : _O_BINARY;
  const char* mode = text ? "w+" : "w+b";
  for (int round = 0; round < 4; ++round) {
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return to_stream(h, flags, mode);
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      return nullptr;
    *existed = true;
    switch (open_existing(wide, &h)) {
      case Existing::kReuse:
        // (A file just opened stands at its start: its end is set there.)
        if (to_empty != nullptr) {
          *to_empty = true;
          return to_stream(h, flags, mode);
        }
        if (!SetEndOfFile(h)) {
          CloseHandle(h);
          return nullptr;
        }
        return to_stream(h, flags, mode);
      case Existing::kReplace:
        if (!remove_name(wide)) return nullptr;
        break;
      case Existing::kDirectory:
      case Existing::kFailed:
        return nullptr;
    }
  }
  return nullptr;
}

std::FILE* open_record(const std::string& path, bool* regular) {
  *regular = false;
  const std::wstring wide = wide_path(path);
  if (path.empty() || wide.empty()) return nullptr;
  // Opening a named pipe never waits (a busy one fails at once); it is
  // refused below with everything else that is neither a file on a disk
  // nor a character device (NUL).
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  const DWORD type = GetFileType(h);
  BY_HANDLE_FILE_INFORMATION info;
  if (type == FILE_TYPE_DISK) {
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      CloseHandle(h);
      return nullptr;
    }
    *regular = true;
  } else if (type != FILE_TYPE_CHAR) {
    CloseHandle(h);
    return nullptr;
  }
  return to_stream(h, _O_APPEND | _O_BINARY, "a+b");
}

bool truncate_record(std::FILE* file, std::uint64_t length) {
  if (std::fflush(file) != 0 || length > static_cast<std::uint64_t>(INT64_MAX)) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(length);
  return h != INVALID_HANDLE_VALUE && SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) &&
         SetEndOfFile(h);
}

void use_text_mode(std::FILE* file) {
  std::fflush(file);
  _setmode(_fileno(file), _O_TEXT);
}

bool empty_output(std::FILE* file) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  LARGE_INTEGER start = {};
  return h != INVALID_HANDLE_VALUE && SetFilePointerEx(h, start, nullptr, FILE_BEGIN) &&
         SetEndOfFile(h);
}

void start_write_out(std::FILE*, std::uint64_t, std::uint64_t) {}

std::FILE* open_file(const std::string& path, const char* mode) {
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return nullptr;
  return _wfopen(wide.c_str(), wide_text(mode).c_str());
}

bool remove_file(const std::string& path) {
  const std::wstring wide = wide_path(path);
  return !path.empty() && !wide.empty() && DeleteFileW(wide.c_str()) != 0;
}

namespace {

// Makes the directory `path` unless it is there; false when it is not
// there afterwards, or (with `no_link`) is a reparse point: a symbolic link
// or junction that might lead elsewhere.
bool make_tree_level(const std::string& path, bool no_link) {
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return false;
  DWORD attrs = GetFileAttributesW(wide.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    CreateDirectoryW(wide.c_str(), nullptr);  // (made meanwhile: looked at below)
    attrs = GetFileAttributesW(wide.c_str());
  }
  if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  return !no_link || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Makes `root` and its missing parents (links followed: its name is the
// user's), then each directory of `dir` below it, none a reparse point.
bool make_tree_dirs(const std::string& root, const std::string& dir) {
  const std::wstring wide_root = wide_path(root);
  const DWORD attrs = wide_root.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide_root.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    // Past the drive ("C:") or share ("\server\share"), each parent.
    std::size_t sep = root.find_first_of("\\/", 3);
    for (; sep != std::string::npos; sep = root.find_first_of("\\/", sep + 1)) {
      const std::wstring part = wide_path(root.substr(0, sep));
      if (!part.empty()) CreateDirectoryW(part.c_str(), nullptr);
    }
    if (!make_tree_level(root, false)) return false;
  } else if ((attrs & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return false;
  }
  std::string path = root;
  std::size_t start = 0;
  while (start < dir.size()) {
    std::size_t end = dir.find('\\', start);
    if (end == std::string::npos) end = dir.size();
    const std::string name = dir.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") return false;  // would lead out of the tree
    if (path.back() != '\\') path += '\\';
    path += name;
    if (!make_tree_level(path, true)) return false;
  }
  return true;
}

std::string below(const std::string& root, const std::string& relative) {
  return root.empty() || root.back() == '\\' ? root + relative : root + '\\' + relative;
}

}  // namespace

std::FILE* create_output_below(const std::string& root, const std::string& relative,
                               bool* existed, bool* to_empty) {
  *existed = false;
  if (to_empty != nullptr) *to_empty = false;
  const std::size_t sep = relative.rfind('\\');
  const std::string dir = sep == std::string::npos ? std::string() : relative.substr(0, sep);
  const std::string name = sep == std::string::npos ? relative : relative.substr(sep + 1);
  if (root.empty() || name.empty() || name == "." || name == "..") return nullptr;
  if (!make_tree_dirs(root, dir)) return nullptr;
  return create_output(below(root, relative), false, existed, to_empty);
}

bool remove_file_below(const std::string& root, const std::string& relative) {
  return remove_file(below(root, relative));
}

void make_write_signals_failures() {}

}  // namespace platform
