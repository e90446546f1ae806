/*
 * Process exits become thrown FatalExit and RunEnded exceptions that tests can catch, convert_file
 * only records each directory and name in converted_files, and after_conversions runs its action
 * at once.
 */
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/exit_reason.h"
#include "base/walk.h"
#include "lib/generic7.h"
#include "tests/test_hooks.h"

std::vector<std::pair<std::string, std::string>> converted_files;

void fatal_exit(int reason) { throw FatalExit{reason}; }
void end_run(int reason) { throw RunEnded{reason}; }
void exit_directly(int code, const char*) {
  std::fflush(stdout);
  std::exit(code);
}
void convert_file(const std::string& dir, const std::string& name) {
  converted_files.emplace_back(dir, name);
}
void settle_conversions() {}
void after_conversions(std::function<void()> action) { action(); }
