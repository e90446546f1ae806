// The run end of STRIPTAG: the one routine every orderly end goes through.
#include "base/exit_reason.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/formatting.h"
#include "base/run_log.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "lib/generic7.h"
#include "platform/console.h"
#include "striptag/jobs.h"
#include "striptag/manifest.h"

namespace {

struct Elapsed {
  long long hours, minutes, seconds;
};

Elapsed split_elapsed(std::int64_t e) {
  return {e / 3600, (e % 3600) / 60, (e % 3600) % 60};
}

const char* directory_ending() { return run_totals.directories == 1 ? "y" : "ies"; }

void write_totals_line(std::FILE* f, const char* format) {
  std::fprintf(f, format, static_cast<long>(run_totals.directories), directory_ending(),
               static_cast<long>(run_totals.files_done),
               group_thousands(static_cast<std::int64_t>(run_totals.bytes_done)).c_str());
}

void write_elapsed(std::FILE* f, const Elapsed& t, const char* line_end) {
  std::fprintf(f, " %lld hrs. %lld mins. %lld secs.%s", t.hours, t.minutes, t.seconds, line_end);
}

void write_list_summary(const Elapsed& t) {
  write_totals_line(list_output, "\n  %ld director%s, %ld files, %s bytes: \n");
  if (settings.stream && (run_totals.streams_found || run_totals.stream_dirs)) {
    std::fprintf(list_output, " (Includes %d Alternate Data Streams ",
                 static_cast<int>(run_totals.streams_found));
    std::fprintf(list_output, "And %d directories holding data streams)\n",
                 static_cast<int>(run_totals.stream_dirs));
  }
  std::fputs("  Elapsed: ", list_output);
  write_elapsed(list_output, t, "\n\n");
}

// Writes the closing lines of the run's block and closes the accounting
// file; `how`, when given, names a way out that skips the run end. False
// when the block could not be written whole (said on the error stream).
bool finish_accounting(int reason, const Elapsed& t, const char* how = nullptr) {
  std::FILE* acct = option_values.acct_file;
  if (reason != NORMAL_EXIT)
    std::fprintf(acct, "\n Abnormal termination. Reason: %s", exit_reason_text(reason));
  if (how != nullptr) std::fprintf(acct, "\n Ended at once by %s, exit status %d", how, reason);
  if (settings.auto_width) std::fprintf(acct, "  Name width adjusted to %d", settings.width);
  write_totals_line(acct, "\n  %ld director%s, %ld files, %s bytes: \n");
  write_manifest_note(acct);
  if (!option_values.ini_text.empty())
    std::fprintf(acct, "\n INI FILE CONTENTS%s\n END INI FILE\n", option_values.ini_text.c_str());
  std::time_t finish = static_cast<std::time_t>(run_totals.finish_time);
  std::fprintf(acct, "\n\n  Finished: %.24s\n", std::ctime(&finish));
  std::fputs("  Elapsed: ", acct);
  write_elapsed(acct, t, "\n");
  std::fprintf(acct, "%s\n", std::string(53, '*').c_str());
  if (settings.memo && option_values.memo_file == acct && !memo_text.empty()) {
    write_memo(acct, true);
    memo_text.clear();
  }
  return close_accounting();
}

// Writes the note into a memo file of its own and closes it; false when
// that failed (said on the error stream).
bool finish_memo_file() {
  std::FILE* memo = option_values.memo_file;
  write_memo(memo, false);
  const bool failed = std::ferror(memo) != 0;
  const bool closed = std::fclose(memo) == 0;
  option_values.memo_file = nullptr;
  if (closed && !failed) return true;
  std::fprintf(stderr, "\nCan't write memo file %s\n", option_values.memo_name.c_str());
  return false;
}

// The list of copies on standard output is part of the run's result: when
// it could not be written whole, the error stream says so, and a run that
// would have ended normally ends with WRITE_ERROR.
int check_standard_output(int reason) {
  static bool reported = false;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return reason;
  if (!reported) std::fputs("\nCan't write standard output\n", stderr);
  reported = true;
  return reason == NORMAL_EXIT ? WRITE_ERROR : reason;
}

}  // namespace

const char* exit_reason_text(int reason) {
  switch (reason) {
    case NORMAL_EXIT: return "NORMAL_EXIT";
    case USER_ABORTED: return "USER_ABORTED";
    case INPUT_FILE: return "INPUT_FILE";
    case OUTPUT_FILE: return "OUTPUT_FILE";
    case PARAMATER_FILE: return "PARAMATER_FILE";
    case ILLEGAL_OPTION: return "ILLEGAL or INCOMPLETE OPTION";
    case INSUFFICIENT_MEMORY: return "INSUFFICIENT MEMORY";
    case OTHER_EXIT: return "OTHER_EXIT";
    case WRITE_ERROR: return "WRITE_ERROR";
    case READ_ERROR: return "READ_ERROR";
    case NON_SPECIFIC_ERROR: return "NON_SPECIFIC ERROR";
    default: return "";
  }
}

void end_run(int reason) {
  // A failure inside the run end itself (an allocation, a library call
  // that ends the run) must not start the summary a second time.
  static bool entered = false;
  if (entered) std::exit(reason);
  entered = true;
  // Files still in the hands of workers are stopped, and what they made
  // known comes before the summary, in walk order.
  finish_conversions();

  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  if (run_totals.start_time == 0) run_totals.start_time = now;
  run_totals.finish_time = now;
  const Elapsed t = split_elapsed(run_totals.finish_time - run_totals.start_time);

  reason = check_standard_output(reason);
  reason = close_manifest(reason);
  if (reason != NORMAL_EXIT)
    std::fprintf(stderr, "\nAbnormal termination. Reason: %s\n\n", exit_reason_text(reason));
  if (settings.auto_width && list_output)
    std::fprintf(list_output, "\n AUTOWIDTH -Mw= %d", settings.width);
  if (list_output && settings.output != 0 && settings.silent == 0) write_list_summary(t);
  if (settings.output != 0 && list_output && list_output != stdout) {
    std::fclose(list_output);
    list_output = nullptr;
  }
  if (settings.silent == 0) {
    write_totals_line(stderr, "\n  %ld director%s, %ld files, %s bytes: ");
    std::fputs("\n  Elapsed: ", stderr);
    write_elapsed(stderr, t, "\n\n");
  }
  if (option_values.ini_used) std::fputs("\nINI FILE PROCESSED\n", stderr);
  if (secondary_list && secondary_list != stderr) std::fclose(secondary_list);
  // The accounting file and the memo are the run's record, which scripts
  // check: a run that could not write them is no success.
  bool record_written = true;
  if (option_values.acct_file && !finish_accounting(reason, t)) record_written = false;
  if (settings.memo && option_values.memo_file && !memo_text.empty() && !finish_memo_file())
    record_written = false;
  reason = check_standard_output(reason);
  if (!record_written && reason == NORMAL_EXIT) reason = WRITE_ERROR;
  std::fflush(stderr);
  platform::console_end_keys();
  std::exit(reason);
}

void fatal_exit(int reason) { end_run(reason); }

void exit_directly(int code, const char* how) {
  if (option_values.acct_file) {
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    if (run_totals.start_time == 0) run_totals.start_time = now;
    run_totals.finish_time = now;
    finish_accounting(code, split_elapsed(run_totals.finish_time - run_totals.start_time), how);
  }
  std::fflush(stdout);
  std::fflush(stderr);
  platform::console_end_keys();
  std::exit(code);
}
