// POSIX console: single keys from a terminal in non-canonical, no-echo
// mode (restored on every way out), interrupt flag, waits, screen clearing.
#include "platform/console.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace platform {
namespace {

// Terminal state shared with the signal handlers: only plain flags and the
// saved modes, which the handlers hand to tcsetattr (async-signal-safe).
struct termios g_saved_mode;
struct termios g_key_mode;
volatile std::sig_atomic_t g_key_mode_active = 0;  // g_key_mode is in force
volatile std::sig_atomic_t g_reapply_on_cont = 0;  // stopped while active
bool g_begun = false;
bool g_exit_hooks_installed = false;
volatile std::sig_atomic_t* g_interrupt_flag = nullptr;

void restore_mode_signal_safe() {
  if (g_key_mode_active) {
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
    g_key_mode_active = 0;
  }
}

void set_handler(int sig, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction action;
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

bool handler_is_default(int sig) {
  struct sigaction current;
  if (sigaction(sig, nullptr, &current) != 0) return false;
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

// A fatal signal whose default action would leave the terminal without echo:
// restore it, then let the default action happen once the handler returns.
void restore_and_reraise(int sig) {
  int saved_errno = errno;
  restore_mode_signal_safe();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
  errno = saved_errno;
}

void on_stop(int sig) {
  int saved_errno = errno;
  g_reapply_on_cont = g_key_mode_active;
  restore_mode_signal_safe();
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered, and the process stopped, when this returns
  errno = saved_errno;
}

void on_continue(int) {
  int saved_errno = errno;
  if (g_reapply_on_cont) {
    g_reapply_on_cont = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode) == 0) g_key_mode_active = 1;
  }
  set_handler(SIGTSTP, on_stop);
  errno = saved_errno;
}

// The first interrupt asks the run to end; the program's run end then
// removes and names an unfinished output and closes its records. Any
// interrupt after it is ignored (and discarded: it interrupts no call of
// the run end), so that no burst of signals can cut that short.
void on_interrupt(int) {
  int saved_errno = errno;
  if (g_interrupt_flag != nullptr) *g_interrupt_flag = 1;
  set_handler(SIGINT, SIG_IGN, 0);
  set_handler(SIGTERM, SIG_IGN, 0);
  errno = saved_errno;
}

void at_exit_restore() { console_end_keys(); }

void install_exit_hooks() {
  if (g_exit_hooks_installed) return;
  g_exit_hooks_installed = true;
  std::atexit(at_exit_restore);
  // Signals whose default action ends the process; a handler the program
  // installed itself (install_interrupt_handler) is left alone.
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    if (handler_is_default(sig)) set_handler(sig, restore_and_reraise);
  }
  if (handler_is_default(SIGTSTP)) {
    set_handler(SIGTSTP, on_stop);
    set_handler(SIGCONT, on_continue);
  }
}

bool interrupted() { return g_interrupt_flag != nullptr && *g_interrupt_flag != 0; }

bool stdin_is_foreground_terminal() {
  return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Waits until standard input can be read. False when an interrupt arrived
// meanwhile (poll is never restarted after a handler, unlike read).
bool wait_readable() {
  for (;;) {
    struct pollfd pfd;
    pfd.fd = STDIN_FILENO;
    pfd.events = POLLIN;
    pfd.revents = 0;
    int n = poll(&pfd, 1, -1);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // let read report the failure
    if (interrupted()) return false;
  }
}

// One byte from standard input: 0..255, -1 at the end of input or on error,
// -2 when an interrupt arrived while waiting for a terminal.
int read_byte(bool terminal) {
  for (;;) {
    if (terminal && !wait_readable()) return -2;
    unsigned char c = 0;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n == 0) return -1;
    if (errno != EINTR) return -1;
    if (interrupted()) return -2;
  }
}

bool name_says_utf8(const char* text) {
  std::string s(text);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s.find("UTF-8") != std::string::npos || s.find("UTF8") != std::string::npos;
}

}  // namespace

void console_begin_keys() {
  if (g_begun) return;
  g_begun = true;
  // A background job must not touch the terminal's mode (it would be
  // stopped), and reads no keys from it.
  if (!stdin_is_foreground_terminal()) return;
  if (tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) return;
  g_key_mode = g_saved_mode;
  g_key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  g_key_mode.c_cc[VMIN] = 1;
  g_key_mode.c_cc[VTIME] = 0;
  install_exit_hooks();
  if (tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode) == 0) g_key_mode_active = 1;
}

void console_end_keys() {
  restore_mode_signal_safe();
  g_begun = false;
}

bool key_waiting() {
  // Asked between any two files: once the keys are known to be out of
  // reach (no foreground terminal when they were set up), no system call.
  if (g_begun && !g_key_mode_active) return false;
  if (!isatty(STDIN_FILENO)) return false;
  console_begin_keys();
  if (!g_key_mode_active) return false;
  struct pollfd pfd;
  pfd.fd = STDIN_FILENO;
  pfd.events = POLLIN;
  pfd.revents = 0;
  return poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN) != 0;
}

int read_key() {
  bool terminal = isatty(STDIN_FILENO) != 0;
  if (terminal) console_begin_keys();
  int c = read_byte(terminal);
  // Ctrl-C while waiting for a key is the key Ctrl-C, as a console read
  // would deliver it.
  if (c == -2) return 3;
  return c;
}

bool read_line(std::string* line) {
  line->clear();
  bool terminal = isatty(STDIN_FILENO) != 0;
  // Typed lines are echoed and editable: the saved mode is in force while
  // the line is read.
  bool had_key_mode = g_key_mode_active != 0;
  if (had_key_mode) restore_mode_signal_safe();
  bool got_any = false;
  bool ok = true;
  for (;;) {
    int c = read_byte(terminal);
    if (c < 0) {
      ok = got_any && c == -1;
      break;
    }
    got_any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (had_key_mode && tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode) == 0) g_key_mode_active = 1;
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return ok;
}

LinePiece read_line_piece(std::string* piece, std::size_t max) {
  piece->clear();
  bool terminal = isatty(STDIN_FILENO) != 0;
  bool had_key_mode = g_key_mode_active != 0;
  if (had_key_mode) restore_mode_signal_safe();
  LinePiece end = LinePiece::kFull;
  while (piece->size() < max) {
    int c = read_byte(terminal);
    if (c < 0) {
      end = LinePiece::kInputEnd;
      break;
    }
    if (c == '\n') {
      end = LinePiece::kEnded;
      break;
    }
    piece->push_back(static_cast<char>(c));
  }
  if (had_key_mode && tcsetattr(STDIN_FILENO, TCSANOW, &g_key_mode) == 0) g_key_mode_active = 1;
  return end;
}

void discard_waiting_input() {
  if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
}

bool stdout_is_terminal() { return isatty(STDOUT_FILENO) != 0; }
bool stderr_is_terminal() { return isatty(STDERR_FILENO) != 0; }

void pause_seconds(int seconds) {
  if (seconds <= 0 || !stdout_is_terminal()) return;
  struct timespec left;
  left.tv_sec = seconds;
  left.tv_nsec = 0;
  while (nanosleep(&left, &left) != 0) {
    if (errno != EINTR || interrupted()) return;
  }
}

void clear_screen(std::FILE* stream) {
  if (stream == nullptr || !isatty(fileno(stream))) return;
  std::fputs("\x1b[H\x1b[2J", stream);
  std::fflush(stream);
}

namespace {

bool locale_is_utf8() {
  // The character set of the user's locale, asked without changing the
  // program's own locale.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc != static_cast<locale_t>(0)) {
    bool utf8 = name_says_utf8(nl_langinfo_l(CODESET, loc));
    freelocale(loc);
    return utf8;
  }
  // The locale named is not installed: its name still tells the charset.
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && value[0] != '\0') return name_says_utf8(value);
  }
  return false;
}

}  // namespace

// Code page 437 bytes are no character set a Linux terminal shows: outside
// UTF-8 the console gets ASCII.
ConsoleCharset console_charset() {
  return locale_is_utf8() ? ConsoleCharset::kUtf8 : ConsoleCharset::kAscii;
}

void order_console_streams() {
  struct stat out;
  struct stat err;
  if (fstat(STDOUT_FILENO, &out) != 0 || fstat(STDERR_FILENO, &err) != 0) return;
  if (out.st_dev == err.st_dev && out.st_ino == err.st_ino) std::setvbuf(stdout, nullptr, _IONBF, 0);
}

void install_interrupt_handler(volatile std::sig_atomic_t* flag) {
  g_interrupt_flag = flag;
  // Not restarted: a call that waits (a read of a slow device) returns, so
  // that one interrupt always reaches the run's end. Each of the two
  // signals is held back while the handler runs for the other.
  struct sigaction action;
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

InterruptsHeldBack::InterruptsHeldBack() {
  static_assert(sizeof(sigset_t) <= sizeof(saved_), "room for a signal mask");
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGINT);
  sigaddset(&held, SIGTERM);
  restore_ = pthread_sigmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_)) == 0;
}

InterruptsHeldBack::~InterruptsHeldBack() {
  if (restore_) pthread_sigmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr);
}

}  // namespace platform
