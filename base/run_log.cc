// The run log: INI file, accounting file and memo.
//
// These are the entry points the option parser calls at the steps where
// the INI file, the accounting file and the memo come in. Their work is not
// built yet: until it is, each does nothing, and no accounting file is ever
// opened (open_accounting tries nothing and reports nothing).
#include "base/run_log.h"

void read_ini_file(int argc, char** argv, Settings& s) {
  (void)argc;
  (void)argv;
  (void)s;
}

std::FILE* open_accounting(const std::string& path) {
  (void)path;
  return nullptr;
}

void open_wanted_accounting(Settings& s) { (void)s; }

void start_memo(Settings& s) { (void)s; }
