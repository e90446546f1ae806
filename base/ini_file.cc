// Finding and reading the INI file; its directives are in ini_directives.cc.
#include "base/ini_file.h"

#include <cstdio>
#include <string>

#include "base/ascii_text.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace {

// The name the shipped program carries; its own INI file is also looked
// for under this name when the program file is called otherwise.
constexpr const char* kShippedIniName = "STRIPTAG.ini";

// Reads the next line of at most kIniLineLimit characters, without its line
// end (LF or CR LF); a longer line comes in several pieces. False at the
// end of the file.
bool next_raw_line(std::FILE* f, std::string* line) {
  line->clear();
  int c = std::getc(f);
  if (c == EOF) return false;
  while (c != EOF) {
    if (c == '\n') return true;
    if (c == '\r') {
      const int next = std::getc(f);
      if (next == '\n') return true;
      if (next != EOF) std::ungetc(next, f);
    }
    *line += static_cast<char>(c);
    if (line->size() == kIniLineLimit) return true;
    c = std::getc(f);
  }
  return true;
}

// The next line as next_raw_line reads it, in the program's own text: a
// name in it is then found as the command line's are.
bool next_line(std::FILE* f, std::string* line) {
  if (!next_raw_line(f, line)) return false;
  *line = platform::system_text_to_utf8(*line);
  return true;
}

// The program's file name without extension: its INI files and its
// section of the shared file are named after it.
std::string program_name(const std::string& program_path) {
  return platform::split_path(program_path).name;
}

std::string program_directory(const std::string& program_path) {
  const platform::PathParts parts = platform::split_path(program_path);
  return parts.drive + parts.dir;
}

// Applies the program's section of the shared file: from the line after
// its header to the next line that begins with '['.
void apply_section(std::FILE* f, const std::string& header, Settings& s) {
  std::string line;
  bool found = false;
  while (!found && next_line(f, &line)) found = begins_with(upper_text(line).c_str(), header.c_str());
  if (!found) return;
  option_values.ini_used = 1;
  while (next_line(f, &line)) {
    if (!line.empty() && line[0] == '[') break;
    apply_ini_line(line, s);
  }
}

void apply_own_file(std::FILE* f, Settings& s) {
  option_values.ini_used = 1;
  std::string line;
  while (next_line(f, &line)) {
    if (!line.empty() && line[0] == '[') continue;
    apply_ini_line(line, s);
  }
}

}  // namespace

IniChoice find_ini_file(const std::string& program_path) {
  const std::string own = program_name(program_path) + ".ini";
  const std::string dir = program_directory(program_path);
  const IniChoice candidates[] = {
      {own, false},
      {dir + own, false},
      {kSharedIniName, true},
      {dir + kSharedIniName, true},
      {kShippedIniName, false},
      {dir + kShippedIniName, false},
  };
  for (const IniChoice& c : candidates) {
    if (platform::path_exists(c.path)) return c;
  }
  return IniChoice{};
}

void read_ini_file(int argc, char** argv, Settings& s) {
  if (argc < 1) return;
  const IniChoice choice = find_ini_file(argv[0]);
  if (choice.path.empty()) return;
  std::FILE* f = platform::open_input(choice.path);
  if (f == nullptr) {
    std::printf("\nCouldn't open .ini file\n");
    std::fflush(stdout);
    platform::read_key();
    return;
  }
  if (choice.shared)
    apply_section(f, "[" + upper_text(program_name(argv[0])) + "]", s);
  else
    apply_own_file(f, s);
  std::fclose(f);
}
