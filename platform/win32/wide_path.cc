#include "platform/win32/wide_path.h"

#include <windows.h>

#include <string>
#include <vector>

#include "platform/utf16.h"

namespace platform {

std::wstring wide_text(const std::string& text) {
  if (is_utf8(text)) {
    const std::u16string units = utf8_to_utf16(text);
    return std::wstring(units.begin(), units.end());
  }
  const int size = static_cast<int>(text.size());
  // Called first with no buffer to learn the unit count; the second call fills a buffer of exactly
  // that size.
  const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, &wide[0], n);
  return wide;
}

std::string utf8_text(const wchar_t* text, std::size_t count) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");
  const std::u16string units(text, text + count);
  return utf16_to_utf8(units.data(), units.size());
}

std::string utf8_text(const std::wstring& text) { return utf8_text(text.data(), text.size()); }

std::wstring wide_path(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return std::wstring();
  const std::wstring wide = wide_text(path);
  if (wide.size() < MAX_PATH - 12 || wide.compare(0, 4, L"\\\\?\\") == 0) return wide;
  const DWORD full_size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (full_size == 0) return wide;
  std::vector<wchar_t> full(full_size + 1);
  const DWORD got = GetFullPathNameW(wide.c_str(), full_size + 1, full.data(), nullptr);
  // A zero or a size the buffer could not hold falls back to the unprefixed wide text.
  if (got == 0 || got > full_size) return wide;
  std::wstring abs(full.data(), got);
  // A UNC path such as \\srv\share becomes \\?\UNC\srv\share, its two leading backslashes dropped.
  if (abs.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + abs.substr(2);
  return L"\\\\?\\" + abs;
}

}  // namespace platform
