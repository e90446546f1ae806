// The program's strings are UTF-8 (on POSIX: the bytes the system gives).
// What comes in from elsewhere is turned into UTF-8 here, and what goes to
// the console is turned into the console's character set.
#ifndef PLATFORM_CHARSET_H_
#define PLATFORM_CHARSET_H_

#include <string>
#include <vector>

namespace platform {

/// A text read from a file the user wrote (an INI file, a list of
/// patterns) as UTF-8: unchanged on POSIX; on Windows unchanged when it is
/// UTF-8 already, else read in the ANSI code page, as such files are
/// commonly saved there.
std::string system_text_to_utf8(const std::string& text);

/// A UTF-8 text in the system's own character set, to be matched against
/// a file saved in it (a list that is no Unicode file): unchanged on
/// POSIX; on Windows in the ANSI code page, as console_text gives it.
std::string utf8_to_system_text(const std::string& text);

/// A UTF-8 text as the console shows it, for standard output and the error
/// stream: unchanged on POSIX; on Windows in the ANSI code page, each
/// character that the code page lacks written as one '?' (never as a
/// look-alike, which would name another file).
std::string console_text(const std::string& text);

/// The program's command-line arguments as UTF-8, for main() to use in
/// place of its own: on Windows read again from the wide command line, so
/// that names outside the ANSI code page arrive whole; on POSIX the
/// arguments as given. argv() ends with a null pointer, as main's does.
class Utf8Arguments {
 public:
  Utf8Arguments(int argc, char** argv);
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;

  int argc() const { return static_cast<int>(text_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> text_;
  std::vector<char*> pointers_;
};

}  // namespace platform

#endif  // PLATFORM_CHARSET_H_
