#include "platform/win32/wide_path.h"

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

std::wstring wide_path(const std::string& path) {
  const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::vector<wchar_t> w(static_cast<size_t>(n));
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, w.data(), n);
  std::wstring wide(w.data());
  if (wide.size() < MAX_PATH - 12 || wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  const DWORD full_size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (full_size == 0) return wide;
  std::vector<wchar_t> full(full_size + 1);
  const DWORD got = GetFullPathNameW(wide.c_str(), full_size + 1, full.data(), nullptr);
  if (got == 0 || got > full_size) return wide;
  std::wstring abs(full.data(), got);
  if (abs.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + abs.substr(2);
  return L"\\\\?\\" + abs;
}

}  // namespace platform
