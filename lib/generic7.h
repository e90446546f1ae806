// Generic7: the console utility library shared by STRIPTAG and colsift.
// Every function is self-contained; fatal failures print a message naming
// this library's source file and line and end the run through the host's
// fatal_exit hook (or, where stated, the process directly).
#ifndef LIB_GENERIC7_H_
#define LIB_GENERIC7_H_

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

/// Host hook: every program that links the library defines it. STRIPTAG
/// binds it to its run end, colsift to a plain process exit. Reasons used
/// by the library: 6 (out of memory) and 3 (output file). Never returns.
[[noreturn]] void fatal_exit(int reason);

/// Set to 1 by the break handler of install_break_handler; 0 at start.
extern volatile std::sig_atomic_t break_requested;

/// Reserves 4 * n bytes (callers pass the size they need and get four
/// times as much). On failure (a negative n included) prints "\n%s\n%d\nnot
/// enough memory for buffer\n" to standard error and calls fatal_exit(6).
/// Never null. The block is released with std::free.
void* alloc_or_exit(int n);

/// The file-choice dialogs ("Input File Selection", file must exist,
/// default extension "DAT"; "Output File Selection"). Each remembers its
/// previous choice. Return the chosen path, or null when cancelled. The
/// text stays valid until the next call of the same function.
const char* choose_input_file();
const char* choose_output_file();

/// Opens an output file for writing. A null or empty name, or one that
/// begins with '-' (or '/' on Windows), counts as missing: the output
/// dialog is shown (again after a cancel, up to three times in a row, then
/// fatal_exit(3)); an existing file chosen without `append` brings the
/// prompt "Enter a Y, Q, or A " (Q or N: fatal_exit(3)). A name given by the
/// caller is never tested and never prompts. `append` keeps and extends an
/// existing file ("r+b"); otherwise it is created or truncated ("w+b").
/// When the file cannot be opened, the user chooses a new name, at most
/// twice; then the process ends with exit code 1. Returns the open file,
/// positioned for writing (at its end in append mode).
std::FILE* open_output_file(const char* name, int append);

/// What making a text file ready for appending found.
enum class EofTrim {
  kReady,    ///< ready: an end-of-file mark at its very end is cut off
  kNotText,  ///< a byte 0 stands where text does: no text file, untouched
  kFailed,   ///< it could not be read or cut
};

/// Makes the text file open as `file` ready for appending (a stream that
/// can be read, in binary mode, whose writes go to its end, as
/// platform::open_record gives). Only an end-of-file mark at the very end
/// goes: when the file holds 10 bytes or more, the run of 0x1A and 0x00
/// bytes that ends it is cut off; bytes inside the text are never cut. A
/// byte 0 is such a mark only after text: a file holding a 0 before its
/// last other byte, a file of marks alone with a 0 among them, or a file
/// under 10 bytes (never cut) with a 0 is no text file, and is left
/// untouched (kNotText). The file is read in pieces of a fixed size, never
/// whole. The stream is left at the end of the file.
EofTrim trim_stream_at_eof_mark(std::FILE* file);

/// trim_stream_at_eof_mark on the file at `path`, created when nothing is
/// there (a character device is left as it is). Returns 0 when the file is
/// ready; 1 when it is no text file (untouched) or could not be read or cut
/// ("\n%s\n%d\nerror truncating %s\n" on standard error). Ends the
/// process with exit code 1 when it can be neither opened nor created, or
/// is neither a file nor a character device (a FIFO, a directory).
int trim_file_at_eof_mark(const char* path);

/// 1 when environment variable `name` exists and its value contains
/// `text`; unless `exact`, both are compared upper-cased (ASCII letters).
int env_contains(const char* name, const char* text, int exact);

/// 1 when the variable OS exists and contains `text` (case-sensitive).
int os_contains(const char* text);

/// The free bytes of the volume whose root is the drive `letter` (letter,
/// colon, separator). On failure prints "can't get disk free space\n" to
/// standard error and calls fatal_exit(3).
std::uint64_t disk_free_bytes(char letter);

/// The volume serial of the volume holding `path` as "%04X-%04X" (high 16
/// bits first), or "*UNKNOWN*" (serial 0) when it cannot be had. The root
/// asked about: the drive's root for a path with a drive letter; for a path
/// that begins with the separator, the path up to and including the
/// character after its first '$', or the whole path; a relative path is
/// made full first.
std::string volume_serial_text(const char* path, std::uint32_t* serial);

/// Finds the help file of `name` (its file-name part cut at the first '.',
/// with ".hlp"); returns its full path, or an empty text when not found.
std::string open_help_file(const char* name);

/// 1 when Esc or Ctrl-C was pressed (a waiting key is consumed), else 0.
int abort_key_pressed();

/// Writes (width - length) / 2 blanks (none when the text is as wide as
/// the field or wider) and the text, no line end. Returns the characters
/// written.
int print_centered(std::FILE* stream, const char* text, int width);

/// Routes the interrupt and break signals to a handler that sets
/// break_requested to 1; every signal after the first is ignored, so that
/// the run end it leads to is not cut short.
void install_break_handler();

/// Prints "\n Elapsed time: " and "%d hrs. %d mins. %d secs\n" to standard
/// error for finish - start seconds.
void print_elapsed(std::int64_t start, std::int64_t finish);

/// high * 4294967296 + low.
double join_halves(std::uint32_t high, std::uint32_t low);

/// The grouped number family: decimal digits with ',' between groups of
/// three from the right, no blanks in front; a negative value has its '-'
/// in front of the grouped digits.
/// format_grouped_long: "%ld", grouped only when `group`.
/// format_grouped_int: "%d", always grouped.
/// format_grouped_whole: "%.0f" (rounded), grouped only when `group`.
/// format_grouped_double: the integer part (cut, not rounded; 0 for values
/// between -1 and 1), grouped only when `group`.
std::string format_grouped_long(long value, int group);
std::string format_grouped_int(int value);
std::string format_grouped_whole(double value, int group);
std::string format_grouped_double(double value, int group);

/// Removes trailing blanks (' ' only), and leading ones when `leading`;
/// returns the new length.
int trim_blanks(char* text, int leading);

/// For each character of `set` in order, looks for its first occurrence in
/// `text`; returns the first one found, or null.
const char* find_first_of_set(const char* text, const char* set);

#endif  // LIB_GENERIC7_H_
