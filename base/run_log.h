// The run log: accounting file and memo, as the option parser reaches
// them.
#ifndef BASE_RUN_LOG_H_
#define BASE_RUN_LOG_H_

#include <cstdio>
#include <string>

#include "base/settings.h"

/// The note stops being read once it holds more than this many characters.
inline constexpr std::size_t kMemoStopLen = 5000;

/// Creates the missing directories of the directory part of `path`,
/// naming each on standard output ("Creating (log\\error) directory:  %s\n"
/// for those on the way, "Creating (log) directory:  %s\n" for the last,
/// then a second's pause). A path without a directory part, or whose
/// directory exists, needs nothing: true. Else the success of the last
/// creation.
bool make_log_dirs(const std::string& path);

/// Opens the accounting file at `path` for appending (creating its missing
/// directories; a tail of end-of-file marks is cut off first) and writes the
/// star line that starts the run's block. Returns the open file, or null
/// after "Can't open accounting file %s\n" on standard output.
std::FILE* open_accounting(const std::string& path);

/// Where a new accounting path was named, for the lines that close the
/// accounting file already open.
enum class AccountingSource { kOptionOne, kLongOption, kIniFile };

/// Takes `path` (already a full path) as the accounting path. When an
/// accounting file is open, it is told so and closed: "This file closed.\n"
/// and "Accounting file overridden by option -1 file pointing to %s\n"
/// (-1), "... by .ini file pointing to %s\n" (INI file), or "Previous log
/// closed, and %s opened\n" with `named`, the name as the long option spells
/// it. The new file is opened at the end of option processing.
void set_accounting_path(const std::string& path, AccountingSource source,
                         const std::string& named = std::string());

/// Chooses the memo file: `name` (a full path) or, when it is empty, the
/// name the file-choice prompt gives; memo_name is set and memo_file opened
/// on it for appending in text mode (a failure is left to the memo step).
void choose_memo_file(const std::string& name);

/// End of option processing, accounting part: opens the wanted accounting
/// file (`accounting` set) and reports "\nAccounting file not opened\n"
/// when that fails; falls back to the output name + ".log" when none is
/// open and SPLIT was given.
void open_wanted_accounting(Settings& s);

/// Reads the user's note from standard input into memo_text: lines of two
/// characters or more are kept, a shorter line counts as blank and a second
/// blank line in a row ends the note, as does the end of input or a note
/// of more than kMemoStopLen characters.
void read_memo();

/// End of option processing, memo part: when `memo` is set, takes the memo
/// file (or the accounting file) and reads the user's note.
void start_memo(Settings& s);

#endif  // BASE_RUN_LOG_H_
