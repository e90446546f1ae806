// Console keyboard, terminal and timing services.
#ifndef PLATFORM_CONSOLE_H_
#define PLATFORM_CONSOLE_H_

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

/// Prepares single-key input for the run: when standard input is a
/// terminal, switches it to non-canonical, no-echo mode and arranges that
/// the previous mode is restored on every way out (normal exit, exit(),
/// the interrupt and termination signals). Does nothing otherwise.
void console_begin_keys();

/// Restores the terminal mode saved by console_begin_keys (idempotent).
void console_end_keys();

/// True when a key press is waiting. Always false when standard input is
/// not a terminal; never consumes input.
bool key_waiting();

/// Reads one key (one byte) without echo. Returns the byte (0 to 255) or
/// -1 at the end of input. An interrupt signal that arrives while a terminal
/// is waited on gives 3 (Ctrl-C), as a console key read would.
int read_key();

/// Reads one line from standard input, without its line end (LF, or CR LF).
/// On a terminal the line is typed with echo and line editing (the mode
/// saved by console_begin_keys is in force meanwhile). Returns false at the
/// end of input before any character, or when an interrupt arrives while
/// waiting; a last line without a line end is returned as a line.
bool read_line(std::string* line);

/// How a piece of a line read by read_line_piece ended.
enum class LinePiece {
  kEnded,     ///< at the line end (LF), which is not in the piece
  kFull,      ///< the piece holds `max` bytes and the line goes on
  kInputEnd,  ///< at the end of input, or an interrupt arrived while waiting
};

/// Reads the next piece of the current line of standard input into
/// `*piece`: its bytes up to the line end (LF, left out) or until `max`
/// bytes are held, every byte as it came (a byte 0, the CR of a CR LF line
/// end). So a line of any length is read in pieces that never hold more
/// than `max` bytes. On a terminal the line is typed as for read_line.
LinePiece read_line_piece(std::string* piece, std::size_t max);

/// Discards the keys already typed but not yet read, when standard input is
/// a terminal; consumes nothing otherwise.
void discard_waiting_input();

/// True when standard output / standard error is a terminal.
bool stdout_is_terminal();
bool stderr_is_terminal();

/// Sleeps `seconds` when standard output is a terminal, so that a message
/// can be read; returns at once otherwise.
void pause_seconds(int seconds);

/// Clears the screen of `stream` when it is a terminal; writes nothing
/// otherwise.
void clear_screen(std::FILE* stream);

/// The character set the console shows, for text outside ASCII (the
/// banner's frame): code page 437 on Windows; on POSIX UTF-8 when the
/// locale's character set is UTF-8, else plain ASCII (a C locale, or one
/// whose bytes above 127 would show as something else).
enum class ConsoleCharset { kCp437, kUtf8, kAscii };
ConsoleCharset console_charset();

/// Keeps the lines of standard output and of the error stream in the order
/// the program wrote them when both go to the same file, pipe or terminal:
/// both streams are then unbuffered. Call before anything is written.
void order_console_streams();

/// Routes the interrupt signal (Ctrl-C; on POSIX also SIGTERM; on Windows
/// also Ctrl-Break) to a handler that only stores 1 into `*flag`; calls it
/// interrupts are not restarted (they fail with EINTR on POSIX). Every
/// interrupt after the first is ignored: the run is ending, and its end
/// (removing an unfinished output, closing the accounting block) must not
/// be cut short. (SIGQUIT and SIGKILL still end a run that hangs.)
void install_interrupt_handler(volatile std::sig_atomic_t* flag);

/// While an object of this class lives, the thread that made it takes no
/// interrupt (on POSIX, SIGINT and SIGTERM are blocked for it), and every
/// thread it starts meanwhile keeps them blocked for good: such threads
/// never run the interrupt handler, which so always runs on the thread
/// that reads the flag (the main thread). Nothing on Windows, where the
/// system runs the handler on a thread of its own.
class InterruptsHeldBack {
 public:
  InterruptsHeldBack();
  ~InterruptsHeldBack();
  InterruptsHeldBack(const InterruptsHeldBack&) = delete;
  InterruptsHeldBack& operator=(const InterruptsHeldBack&) = delete;

 private:
  alignas(8) unsigned char saved_[256];  // the thread's signal mask before
  bool restore_ = false;
};

}  // namespace platform

#endif  // PLATFORM_CONSOLE_H_
