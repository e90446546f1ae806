// Win32 paths: current directory, full paths as the system makes them, the
// program's module file.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/path.h"
#include "platform/win32/wide_path.h"

namespace platform {
namespace {

// Calls a "fill this buffer, or tell me the size you need" function of the
// Win32 API until the text fits. `call` gets the buffer and its size in
// characters and returns what the API returns: 0 on failure, the length on
// success, or a length not below the size when the buffer is too small.
// The text comes back as UTF-8.
template <typename Call>
std::string grow_and_call(Call call) {
  std::vector<wchar_t> buf(MAX_PATH + 1);
  for (int tries = 0; tries < 8; ++tries) {
    DWORD n = call(buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::string();
    if (n < buf.size()) return utf8_text(buf.data(), n);
    buf.resize(static_cast<std::size_t>(n) + 1);
  }
  return std::string();
}

}  // namespace

std::string current_directory() {
  return grow_and_call([](wchar_t* buf, DWORD size) { return GetCurrentDirectoryW(size, buf); });
}

std::string full_path(const std::string& path) {
  if (path.empty()) return current_directory();
  // The system's own full-path rule is lexical: it joins the current
  // directory (of the path's drive), folds "." and "..", turns '/' into
  // '\' and collapses repeated separators, without looking at the disk.
  const std::wstring wide = wide_text(path);
  std::string full = grow_and_call([&wide](wchar_t* buf, DWORD size) {
    return GetFullPathNameW(wide.c_str(), size, buf, nullptr);
  });
  return full.empty() ? path : full;
}

std::string program_path(const char* argv0) {
  std::vector<wchar_t> buf(MAX_PATH + 1);
  for (int tries = 0; tries < 8; ++tries) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) break;
    // A full buffer means the name was cut: try again with more room.
    if (n < buf.size()) return utf8_text(buf.data(), n);
    buf.resize(buf.size() * 2);
  }
  return full_path(argv0 != nullptr ? std::string(argv0) : std::string());
}

}  // namespace platform
