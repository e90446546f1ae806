// Win32 file choice: the common Open dialog, with wide names (UTF-8 here).
#include "platform/dialog.h"

#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/wide_path.h"

namespace platform {

bool choose_file(const char* title, const char* filter_ext, const char* default_ext,
                 bool must_exist, std::string* name) {
  // Filter pairs, each text ended by a zero, the list by a second zero.
  std::string ext = filter_ext != nullptr ? filter_ext : "*";
  std::string filter = "All Files (*.*)";
  filter.push_back('\0');
  filter += "*.*";
  filter.push_back('\0');
  filter += "Data Files (*." + ext + ")";
  filter.push_back('\0');
  filter += "*." + ext;
  filter.push_back('\0');
  filter.push_back('\0');

  // Room for the longest name the dialog can give back, and always for the
  // previous choice it opens with.
  const std::wstring previous = wide_text(*name);
  std::vector<wchar_t> file(previous.size() + 1 > 32768 ? previous.size() + 1 : 32768, L'\0');
  std::copy(previous.begin(), previous.end(), file.begin());
  std::vector<wchar_t> file_title(MAX_PATH + 1, L'\0');
  const std::wstring wide_filter = wide_text(filter);
  const std::wstring wide_title = wide_text(title != nullptr ? title : "");
  const std::wstring wide_default = wide_text(default_ext != nullptr ? default_ext : "");

  OPENFILENAMEW ofn;
  std::memset(&ofn, 0, sizeof(ofn));
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = nullptr;
  ofn.lpstrFilter = wide_filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrFileTitle = file_title.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(file_title.size());
  ofn.lpstrInitialDir = nullptr;
  ofn.lpstrTitle = title != nullptr ? wide_title.c_str() : nullptr;
  ofn.lpstrDefExt = default_ext != nullptr ? wide_default.c_str() : nullptr;
  ofn.Flags = must_exist ? OFN_FILEMUSTEXIST : 0;
  if (!GetOpenFileNameW(&ofn)) return false;
  *name = utf8_text(std::wstring(file.data()));
  return true;
}

}  // namespace platform
