// The run log: accounting file and memo.
//
// The accounting file collects one block per run: it is chosen and opened
// here while the options are read; the run entry and the run end write the
// rest of the block. The memo is the examiner's note on the run, read from
// standard input before the work starts.
#include "base/run_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/run_state.h"
#include "lib/generic7.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/file_io.h"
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
  close_accounting();
}

bool close_accounting() {
  OptionValues& v = option_values;
  if (v.acct_file == nullptr) return true;
  // The block is the run's record: a failure to write it is said, and the
  // run does not end as a success.
  const bool failed = std::ferror(v.acct_file) != 0;
  const bool closed = std::fclose(v.acct_file) == 0;
  if (v.memo_file == v.acct_file) v.memo_file = nullptr;
  v.acct_file = nullptr;
  if (closed && !failed) return true;
  std::fprintf(stderr, "\nCan't write accounting file %s\n",
               platform::console_text(v.acct_path).c_str());
  write_failed = true;
  return false;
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
  v.memo_file = nullptr;
  if (v.memo_name.empty()) return;
  bool regular = false;
  v.memo_file = platform::open_record(v.memo_name, &regular);
  if (v.memo_file == nullptr) {
    std::printf("Can't open memo file %s\n", platform::console_text(v.memo_name).c_str());
    return;
  }
  platform::use_text_mode(v.memo_file);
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
      std::printf("Creating (log\\error) directory:  %s\n", platform::console_text(prefix).c_str());
    }
  }
  const bool made = platform::make_directory(work);
  std::printf("Creating (log) directory:  %s\n", platform::console_text(work).c_str());
  std::fflush(stdout);
  platform::pause_seconds(1);
  return made;
}

std::FILE* open_accounting(const std::string& path) {
  make_log_dirs(path);
  // Opened (and so created) first, never waiting: a FIFO or a directory at
  // the name is a file that cannot be opened, reported, and the run goes
  // on without it. A file that holds a byte 0 inside its text is no log
  // (an evidence image named by mistake): it is left untouched, the same.
  bool regular = false;
  std::FILE* f = path.empty() ? nullptr : platform::open_record(path, &regular);
  if (f != nullptr && regular && trim_stream_at_eof_mark(f) != EofTrim::kReady) {
    std::fclose(f);
    f = nullptr;
  }
  if (f == nullptr) {
    std::printf("Can't open accounting file %s\n", platform::console_text(path).c_str());
    return nullptr;
  }
  platform::use_text_mode(f);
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

void read_memo_from(MemoSource source) {
  memo_text.clear();
  memo_text.reserve(kMemoMaxLen);
  int blank_lines = 0;
  std::string piece;
  piece.reserve(kMemoPieceLen);
  for (;;) {
    platform::LinePiece end = source(&piece, kMemoPieceLen);
    // The end of input before any character of a line ends the note.
    if (end == platform::LinePiece::kInputEnd && piece.empty()) return;
    if (end != platform::LinePiece::kFull) {
      // The whole line in one piece.
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      if (piece.size() < 2) {
        if (++blank_lines > 1) return;
        memo_text += '\n';
      } else {
        memo_text.append(piece);
        memo_text += '\n';
        blank_lines = 0;
        if (memo_text.size() > kMemoStopLen) return;
      }
      if (end == platform::LinePiece::kInputEnd) return;
      continue;
    }
    // A line longer than a piece: taken piece by piece. A CR that ends a
    // piece waits for the next byte, which tells whether it is the CR of a
    // CR LF line end.
    blank_lines = 0;
    bool cr_held = false;
    for (;;) {
      if (cr_held && !piece.empty()) memo_text += '\r';
      cr_held = false;
      if (end != platform::LinePiece::kFull) {
        if (!piece.empty() && piece.back() == '\r') piece.pop_back();
        memo_text.append(piece);
        memo_text += '\n';
        if (memo_text.size() > kMemoStopLen || end == platform::LinePiece::kInputEnd) return;
        break;
      }
      if (piece.back() == '\r') {
        piece.pop_back();
        cr_held = true;
      }
      memo_text.append(piece);
      if (memo_text.size() > kMemoStopLen) {
        // The note stops inside this line; the rest of it is not read.
        memo_text += '\n';
        return;
      }
      end = source(&piece, kMemoPieceLen);
    }
  }
}

void read_memo() {
  std::printf("\n\n\nInput up to 2000 characters of your memo information now.\n");
  std::printf("End with two blank lines (carriage returns)%c\n\n\n", 7);
  std::fflush(stdout);
  // Every line typed or piped is part of the note (nothing waiting is
  // thrown away).
  read_memo_from(platform::read_line_piece);
}

void write_memo(std::FILE* file, bool into_log) {
  std::fputs("\nMEMO\n", file);
  const char* text = memo_text.data();
  std::size_t left = memo_text.size();
  while (left > 0) {
    const void* zero = into_log ? std::memchr(text, 0, left) : nullptr;
    const std::size_t run =
        zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : left;
    std::fwrite(text, 1, run, file);
    text += run;
    left -= run;
    if (zero != nullptr) {
      std::fputs("^@", file);
      ++text;
      --left;
    }
  }
}

void start_memo(Settings& s) {
  OptionValues& v = option_values;
  if (s.memo == 0) return;
  if (v.memo_file == nullptr) v.memo_file = v.acct_file;
  if (v.memo_file != nullptr) read_memo();
}
