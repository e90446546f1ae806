// The INI file of standing settings: the program's own file, or its
// section of the shared file of the program family.
#ifndef BASE_INI_FILE_H_
#define BASE_INI_FILE_H_

#include <string>

#include "base/settings.h"

/// The name of the shared INI file.
inline constexpr const char* kSharedIniName = "VANTORIK.INI";

/// Lines are read in pieces of at most this many characters.
inline constexpr std::size_t kIniLineLimit = 259;

/// Reads the INI file of standing settings into `s` and the option values.
/// `argv[0]` is the program's full path (its directory and file name
/// choose the files looked for). Called by the option parser after the
/// environment and before the arguments, unless "-.ini" is an argument.
void read_ini_file(int argc, char** argv, Settings& s);

/// The INI file to read, as found on disk.
struct IniChoice {
  std::string path;     // empty when there is none
  bool shared = false;  // the family's shared file: only a section applies
};

/// Looks for the INI file of the program at `program_path` in the current
/// directory and in the program's directory: the own file (program name +
/// ".ini"), then the shared file, then "STRIPTAG.ini".
IniChoice find_ini_file(const std::string& program_path);

/// Applies one line of an INI file (as read, before upper-casing): tests
/// the directives in order and applies the first that matches, recording
/// the line in ini_text. Comments and lines matching nothing do nothing.
void apply_ini_line(const std::string& line, Settings& s);

#endif  // BASE_INI_FILE_H_
