// Windows text: the wide command line and the ANSI code page of files the
// user wrote, turned into UTF-8; UTF-8 turned into the ANSI code page of
// the console.
#include "platform/charset.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/utf16.h"
#include "platform/win32/wide_path.h"

namespace platform {

std::string system_text_to_utf8(const std::string& text) {
  if (is_utf8(text)) return text;
  return utf8_text(wide_text(text));
}

std::string utf8_to_system_text(const std::string& text) {
  // Plain ASCII is the same in every ANSI code page.
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii || GetACP() == CP_UTF8) return text;
  // A character outside the Basic Multilingual Plane (a surrogate pair),
  // and a lone surrogate, is one '?', whatever the code page makes of it.
  const std::u16string units = utf8_to_utf16(text);
  std::wstring wide;
  wide.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u < 0xD800 || u > 0xDFFF) {
      wide.push_back(static_cast<wchar_t>(u));
      continue;
    }
    wide.push_back(L'?');
    if (u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
      ++i;
  }
  const int size = static_cast<int>(wide.size());
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr, 0,
                                    "?", nullptr);
  if (n <= 0) return text;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, &out[0], n, "?", nullptr);
  return out;
}

std::string console_text(const std::string& text) { return utf8_to_system_text(text); }

Utf8Arguments::Utf8Arguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // The run-time's own splitting and the system's agree on every command
  // line that matters; should they ever count differently, the run-time's
  // arguments are taken, read in the ANSI code page.
  if (wide != nullptr && count == argc) {
    for (int i = 0; i < count; ++i) text_.push_back(utf8_text(std::wstring(wide[i])));
  } else {
    for (int i = 0; i < argc; ++i) text_.push_back(system_text_to_utf8(argv[i]));
  }
  if (wide != nullptr) LocalFree(wide);
  for (std::string& arg : text_) pointers_.push_back(&arg[0]);
  pointers_.push_back(nullptr);
}

}  // namespace platform
