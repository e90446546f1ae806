// The run log: accounting file and memo, as the option parser reaches
// them.
#ifndef BASE_RUN_LOG_H_
#define BASE_RUN_LOG_H_

#include <cstdio>
#include <string>

#include "base/settings.h"
#include "platform/console.h"

/// The note stops being read once it holds more than this many characters.
inline constexpr std::size_t kMemoStopLen = 5000;

/// A line of the note is read in pieces of at most this many bytes; the
/// stop length is checked after each, so that a line of any length takes
/// no more memory than this.
inline constexpr std::size_t kMemoPieceLen = 4999;

/// The most the note ever holds: the stop length, one piece past it and
/// its line feed.
inline constexpr std::size_t kMemoMaxLen = kMemoStopLen + kMemoPieceLen + 2;

/// Creates the missing directories of the directory part of `path`,
/// naming each on standard output ("Creating (log\\error) directory:  %s\n"
/// for those on the way, "Creating (log) directory:  %s\n" for the last,
/// then a second's pause). A path without a directory part, or whose
/// directory exists, needs nothing: true. Else the success of the last
/// creation.
bool make_log_dirs(const std::string& path);

/// Opens the accounting file at `path` for appending (creating its missing
/// directories; an end-of-file mark at its very end is cut off first) and
/// writes the star line that starts the run's block. Opening never waits:
/// only a regular file (or a character device such as /dev/null) is taken.
/// A file with a byte 0 inside its text is no log (an image named by
/// mistake) and is not written at all. Returns the open file, or null after
/// "Can't open accounting file %s\n" on standard output.
std::FILE* open_accounting(const std::string& path);

/// Closes the open accounting file; when a write to it failed (now or
/// before), "\nCan't write accounting file %s\n" goes to the error stream
/// and the run is marked to end with WRITE_ERROR (write_failed). True when
/// every write reached it.
bool close_accounting();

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
/// on it for appending in text mode, as open_accounting opens (never
/// waiting; a FIFO or directory is refused). A file that cannot be opened
/// is named ("Can't open memo file %s\n" on standard output) and left to
/// the memo step.
void choose_memo_file(const std::string& name);

/// End of option processing, accounting part: opens the wanted accounting
/// file (`accounting` set) and reports "\nAccounting file not opened\n"
/// when that fails; falls back to the output name + ".log" when none is
/// open and SPLIT was given.
void open_wanted_accounting(Settings& s);

/// Where the note is read from: the next piece of the current line, as
/// platform::read_line_piece gives it.
using MemoSource = platform::LinePiece (*)(std::string* piece, std::size_t max);

/// Reads the user's note from `source` into memo_text, each line followed
/// by a line feed, every byte as it came (a byte 0 too; the CR of a CR LF
/// line end goes): lines of two characters or more are kept, a shorter line
/// counts as blank and a second blank line in a row ends the note, as does
/// the end of input. A line is read in pieces of kMemoPieceLen bytes; once
/// the note holds more than kMemoStopLen characters, at the end of a line or
/// of a piece, it stops there (a line cut so gets its line feed). So the
/// note never holds more than kMemoMaxLen characters, whatever the input.
void read_memo_from(MemoSource source);

/// Prompts for the note and reads it from standard input (read_memo_from).
void read_memo();

/// Writes "\nMEMO\n" and the note to `file`, every byte of it; into the
/// accounting file (`into_log`) a byte 0 goes as "^@", so that the log
/// stays a text file that later runs append to.
void write_memo(std::FILE* file, bool into_log);

/// End of option processing, memo part: when `memo` is set, takes the memo
/// file (or the accounting file) and reads the user's note.
void start_memo(Settings& s);

#endif  // BASE_RUN_LOG_H_
