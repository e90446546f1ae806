// The run log: INI file, accounting file and memo.
//
// These are the entry points the option parser calls at the steps where
// the accounting file and the memo come in. Opening the accounting file and
// reading the note are not built yet: until they are, open_accounting tries
// nothing and reports nothing, so no accounting file is ever open.
#include "base/run_log.h"

#include <cstdio>
#include <string>

#include "lib/generic7.h"

void set_accounting_path(const std::string& path, AccountingSource source) {
  OptionValues& v = option_values;
  v.acct_path = path;
  if (v.acct_file == nullptr) return;
  switch (source) {
    case AccountingSource::kOptionOne:
      std::fprintf(v.acct_file, "This file closed.\n");
      std::fprintf(v.acct_file, "Accounting file overridden by option -1 file pointing to %s\n",
                   path.c_str());
      break;
    case AccountingSource::kIniFile:
      std::fprintf(v.acct_file, "This file closed.\n");
      std::fprintf(v.acct_file, "Accounting file overridden by .ini file pointing to %s\n",
                   path.c_str());
      break;
    case AccountingSource::kLongOption:
      std::fprintf(v.acct_file, "Previous log closed, and %s opened\n", path.c_str());
      break;
  }
  std::fclose(v.acct_file);
  v.acct_file = nullptr;
}

void choose_memo_file(const std::string& name) {
  OptionValues& v = option_values;
  if (name.empty()) {
    const char* chosen = choose_output_file();
    v.memo_name = chosen != nullptr ? chosen : "";
  } else {
    v.memo_name = name;
  }
  if (v.memo_file != nullptr) std::fclose(v.memo_file);
  v.memo_file = v.memo_name.empty() ? nullptr : std::fopen(v.memo_name.c_str(), "a");
}

std::FILE* open_accounting(const std::string& path) {
  (void)path;
  return nullptr;
}

void open_wanted_accounting(Settings& s) { (void)s; }

void start_memo(Settings& s) { (void)s; }
