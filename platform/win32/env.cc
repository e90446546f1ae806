// Environment look-ups: the wide environment, so that a value naming a
// file outside the ANSI code page (ACCT) arrives whole, as UTF-8.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/fs.h"
#include "platform/win32/wide_path.h"

namespace platform {

bool get_env(const char* name, std::string* value) {
  const std::wstring wide_name = wide_text(name);
  std::vector<wchar_t> buf(256);
  for (int tries = 0; tries < 4; ++tries) {
    SetLastError(ERROR_SUCCESS);
    const DWORD n =
        GetEnvironmentVariableW(wide_name.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
    // 0 is an empty value or no variable at all: the error tells which.
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
      value->clear();
      return true;
    }
    if (n < buf.size()) {
      *value = utf8_text(buf.data(), n);
      return true;
    }
    buf.resize(n);  // the room needed, its final zero included
  }
  return false;
}

}  // namespace platform
