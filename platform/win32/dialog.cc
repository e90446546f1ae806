// Win32 file choice: the common Open dialog.
#include "platform/dialog.h"

#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <vector>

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
  std::vector<char> file(name->size() + 1 > 32768 ? name->size() + 1 : 32768, '\0');
  std::memcpy(file.data(), name->c_str(), name->size() + 1);
  std::vector<char> file_title(MAX_PATH + 1, '\0');

  OPENFILENAMEA ofn;
  std::memset(&ofn, 0, sizeof(ofn));
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = nullptr;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrFileTitle = file_title.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(file_title.size());
  ofn.lpstrInitialDir = nullptr;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = default_ext;
  ofn.Flags = must_exist ? OFN_FILEMUSTEXIST : 0;
  if (!GetOpenFileNameA(&ofn)) return false;
  *name = file.data();
  return true;
}

}  // namespace platform
