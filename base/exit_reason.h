// The numbered reasons a STRIPTAG run ends for; the number is the exit code.
#ifndef BASE_EXIT_REASON_H_
#define BASE_EXIT_REASON_H_

enum ExitReason {
  NORMAL_EXIT = 0,
  USER_ABORTED = 1,
  INPUT_FILE = 2,
  OUTPUT_FILE = 3,
  PARAMATER_FILE = 4,
  ILLEGAL_OPTION = 5,
  INSUFFICIENT_MEMORY = 6,
  OTHER_EXIT = 7,
  WRITE_ERROR = 8,
  READ_ERROR = 10,
  NON_SPECIFIC_ERROR = 12,
};

/// The fixed text of a reason ("NORMAL_EXIT", "ILLEGAL or INCOMPLETE
/// OPTION", ...); "" for a number that names no reason.
const char* exit_reason_text(int reason);

/// Ends the run: abnormal-termination line, summary, accounting tail, exit
/// with `reason` as the exit code. Defined by the program (STRIPTAG's run
/// end); the shared code only calls it.
[[noreturn]] void end_run(int reason);

/// Ends the process at once with `code`, without the run end's summary:
/// the ways out taken while the options are read (a help screen, the
/// licence notice, -x without a pattern, a --sour= file that cannot be
/// opened). An accounting file already open still gets its closing lines,
/// naming `how` the run ended and the exit status, and its closing row, so
/// that no block is left open. Defined by the program beside end_run.
[[noreturn]] void exit_directly(int code, const char* how);

#endif  // BASE_EXIT_REASON_H_
