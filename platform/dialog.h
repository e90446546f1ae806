// The file-choice dialog.
#ifndef PLATFORM_DIALOG_H_
#define PLATFORM_DIALOG_H_

#include <string>

namespace platform {

/// Asks the user for a file name. On Windows: the common Open dialog with
/// `title`, the filter pairs "All Files (*.*)" and "Data Files (*.<ext>)"
/// where <ext> is `filter_ext`, the default extension `default_ext` (may
/// be null), the file-must-exist option when `must_exist`; `name` holds the
/// previous choice on entry. On POSIX: the prompt "<title>: " on standard
/// error and one line from standard input. Returns false when cancelled (an
/// empty line or the end of input on POSIX).
bool choose_file(const char* title, const char* filter_ext, const char* default_ext,
                 bool must_exist, std::string* name);

}  // namespace platform

#endif  // PLATFORM_DIALOG_H_
