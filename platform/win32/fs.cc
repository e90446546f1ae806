// Win32 file-system, volume and environment queries.
#include "platform/fs.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace {

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;

// A path that cannot be widened gives kNoAttributes, so every caller treats it as a missing path.
DWORD attributes(const std::string& path) {
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return kNoAttributes;
  return GetFileAttributesW(wide.c_str());
}

// Anything that exists and lacks the directory bit counts here.
bool is_regular_file(const std::string& path) {
  DWORD a = attributes(path);
  return a != kNoAttributes && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The root of the volume that holds `path` ("C:\", "\\server\share\", or a
// mounted folder), ending in a backslash; empty when it cannot be had.
std::string volume_root(const std::string& path) {
  // An empty path stands for the current directory, and the path is made full before the volume is
  // asked for.
  const std::wstring full = wide_text(full_path(path.empty() ? std::string(".") : path));
  // The buffer is sized from the full path plus extra room, so the answer fits without a retry.
  std::vector<wchar_t> buf(full.size() + MAX_PATH + 2);
  if (!GetVolumePathNameW(full.c_str(), buf.data(), static_cast<DWORD>(buf.size()))) {
    return std::string();
  }
  std::string root = utf8_text(std::wstring(buf.data()));
  // GetVolumeInformationW wants a root that ends in a backslash, so a missing one is added.
  if (!root.empty() && root.back() != '\\') root += '\\';
  return root;
}

// File-system name and serial of the volume that holds `path`.
bool volume_info(const std::string& path, std::string* fs_name, DWORD* serial) {
  std::string root = volume_root(path);
  if (root.empty()) return false;
  wchar_t fs_buf[MAX_PATH + 1] = {0};
  DWORD serial_number = 0;
  if (!GetVolumeInformationW(wide_text(root).c_str(), nullptr, 0, &serial_number, nullptr, nullptr,
                             fs_buf, MAX_PATH + 1)) {
    return false;
  }
  // Either output may be null, and then it is not filled.
  if (fs_name != nullptr) *fs_name = utf8_text(std::wstring(fs_buf));
  if (serial != nullptr) *serial = serial_number;
  return true;
}

}  // namespace

bool path_exists(const std::string& path) { return attributes(path) != kNoAttributes; }

bool is_directory(const std::string& path) {
  DWORD a = attributes(path);
  return a != kNoAttributes && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The identity is the volume serial plus the 64-bit file index, built high half first. Directories
// open too, because of backup semantics.
bool file_identity(const std::string& path, FileIdentity* id) {
  const std::wstring wide = wide_path(path);
  if (path.empty() || wide.empty()) return false;
  // A directory is opened only with backup semantics; nothing is read.
  HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok) return false;
  id->volume = info.dwVolumeSerialNumber;
  id->index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool make_directory(const std::string& path) {
  const std::wstring wide = wide_path(path);
  return !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

bool truncate_file(const std::string& path, std::uint64_t length) {
  // LARGE_INTEGER is signed, so a length such as 2^63 would turn negative. It is refused before
  // the file is opened.
  if (length > static_cast<std::uint64_t>(INT64_MAX)) return false;
  const std::wstring wide = wide_path(path);
  if (wide.empty()) return false;
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(length);
  // SetEndOfFile runs only if the pointer moved. It cuts or extends the file to exactly `length`
  // bytes.
  bool ok = SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) && SetEndOfFile(h);
  // A failed close also makes the call report false.
  if (!CloseHandle(h)) ok = false;
  return ok;
}

bool disk_free_bytes(const std::string& root, std::uint64_t* bytes) {
  ULARGE_INTEGER available;
  ULARGE_INTEGER total;
  ULARGE_INTEGER total_free;
  const std::wstring wide_root = wide_text(root);
  // An empty root passes null, which the API takes as the volume of the current directory.
  if (!GetDiskFreeSpaceExW(root.empty() ? nullptr : wide_root.c_str(), &available, &total,
                           &total_free)) {
    return false;
  }
  // All free bytes of the volume, not only those this user may take.
  *bytes = total_free.QuadPart;
  return true;
}

// When the volume cannot be queried, the result is 1, the same as for an unknown file system. Only
// the exact names "NTFS" and "FAT32" give other values.
int volume_kind(const std::string& path) {
  std::string fs_name;
  if (!volume_info(path, &fs_name, nullptr)) return 1;
  if (fs_name == "NTFS") return 2;
  if (fs_name == "FAT32") return 4;
  return 1;
}

bool volume_serial(const std::string& path, std::uint32_t* serial) {
  DWORD number = 0;
  if (!volume_info(path, nullptr, &number)) return false;
  *serial = number;
  return true;
}

// Tries up to four times, growing the buffer when the call reports it too small. A name of length
// zero counts as failure.
bool computer_name(std::string* name) {
  std::vector<wchar_t> buf(MAX_COMPUTERNAME_LENGTH + 1);
  for (int tries = 0; tries < 4; ++tries) {
    DWORD size = static_cast<DWORD>(buf.size());
    if (GetComputerNameW(buf.data(), &size)) {
      if (size == 0) return false;
      *name = utf8_text(buf.data(), size);
      return true;
    }
    // Too small: `size` now holds the room needed.
    if (GetLastError() != ERROR_BUFFER_OVERFLOW || size <= buf.size()) return false;
    buf.resize(size);
  }
  return false;
}

// A name that contains a separator or a colon is checked as given. Only a bare name is searched
// for.
bool find_help_file(const std::string& file_name, std::string* full) {
  if (file_name.empty()) return false;
  if (file_name.find_first_of("\\/:") != std::string::npos) {
    if (!is_regular_file(file_name)) return false;
    *full = full_path(file_name);
    return true;
  }
  // The program's directory, the current directory, then PATH, in one
  // list for the system's search.
  std::string dirs;
  std::string program = program_path(nullptr);
  std::string::size_type sep = program.rfind('\\');
  // The program's directory keeps its trailing backslash. For example, "C:\app\prog.exe" gives
  // "C:\app\;".
  if (sep != std::string::npos) dirs = program.substr(0, sep + 1) + ";";
  // The current directory is always in the list, even when the program's path has no backslash.
  dirs += ".";
  std::string path_var;
  if (get_env("PATH", &path_var) && !path_var.empty()) dirs += ";" + path_var;

  const std::wstring wide_dirs = wide_text(dirs);
  const std::wstring wide_name = wide_text(file_name);
  std::vector<wchar_t> buf(MAX_PATH + 1);
  for (int tries = 0; tries < 4; ++tries) {
    DWORD n = SearchPathW(wide_dirs.c_str(), wide_name.c_str(), nullptr,
                          static_cast<DWORD>(buf.size()), buf.data(), nullptr);
    if (n == 0) return false;
    // A result below the buffer size is the length of the name that fit. Otherwise it is the room
    // needed, and the buffer grows to that plus one before the next try.
    if (n < buf.size()) {
      std::string found = utf8_text(buf.data(), n);
      // A directory of the same name is no help file.
      if (!is_regular_file(found)) return false;
      *full = found;
      return true;
    }
    buf.resize(static_cast<std::size_t>(n) + 1);
  }
  return false;
}

}  // namespace platform
