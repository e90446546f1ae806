// The run log: accounting file and memo.
//
// The accounting file collects one block per run: it is chosen and opened
// here while the options are read; the run entry and the run end write the
// rest of the block. The memo is the examiner's note on the run, read from
// standard input before the work starts.
#include "base/run_log.h"

#include <cstdio>
#include <string>

#include "base/run_state.h"
#include "lib/generic7.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/path.h"

void set_accounting_path(const std::string& path, AccountingSource source,
                         const std::string& named) {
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
      std::fprintf(v.acct_file, "Previous log closed, and %s opened\n", named.c_str());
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

bool make_log_dirs(const std::string& path) {
  const platform::PathParts parts = platform::split_path(path);
  std::string work = parts.drive + parts.dir;
  const std::size_t last = work.rfind(platform::kPathSep);
  if (last != std::string::npos) work.erase(last);
  // A bare file name has no directory to make.
  if (work.empty() || platform::is_directory(work)) return true;
  for (std::size_t i = 2; i < work.size(); ++i) {
    if (work[i] != '/' && work[i] != platform::kPathSep) continue;
    const std::string prefix = work.substr(0, i);
    if (!platform::path_exists(prefix)) {
      platform::make_directory(prefix);
      std::printf("Creating (log\\error) directory:  %s\n", prefix.c_str());
    }
  }
  const bool made = platform::make_directory(work);
  std::printf("Creating (log) directory:  %s\n", work.c_str());
  std::fflush(stdout);
  platform::pause_seconds(1);
  return made;
}

std::FILE* open_accounting(const std::string& path) {
  make_log_dirs(path);
  // Opened (and so created) first: a file that cannot be had is reported
  // and the run goes on without it. Appending writes at the end whatever
  // the cut below does.
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
  if (f == nullptr) {
    std::printf("Can't open accounting file %s\n", path.c_str());
    return nullptr;
  }
  trim_file_at_eof_mark(path.c_str());
  std::fprintf(f, "\n%.40s\n", std::string(40, '*').c_str());
  return f;
}

void open_wanted_accounting(Settings& s) {
  OptionValues& v = option_values;
  if (s.accounting != 0) {
    v.acct_file = open_accounting(v.acct_path);
    if (v.acct_file == nullptr) std::printf("\nAccounting file not opened\n");
  }
  if (v.acct_file == nullptr && s.split != 0) {
    s.accounting = 1;
    v.acct_file = open_accounting(v.output_name + ".log");
  }
}

void read_memo() {
  std::printf("\n\n\nInput up to 2000 characters of your memo information now.\n");
  std::printf("End with two blank lines (carriage returns)%c\n\n\n", 7);
  std::fflush(stdout);
  memo_text.clear();
  int blank_lines = 0;
  std::string line;
  // Lines are read whole, whatever their length; every line typed or piped
  // is part of the note (nothing waiting is thrown away).
  while (platform::read_line(&line)) {
    if (line.size() < 2) {
      if (++blank_lines > 1) break;
      memo_text += '\n';
      continue;
    }
    memo_text += line;
    memo_text += '\n';
    blank_lines = 0;
    if (memo_text.size() > kMemoStopLen) break;
  }
}

void start_memo(Settings& s) {
  OptionValues& v = option_values;
  if (s.memo == 0) return;
  if (v.memo_file == nullptr) v.memo_file = v.acct_file;
  if (v.memo_file != nullptr) read_memo();
}
