// Win32 console: single keys through the C run-time's console functions,
// Ctrl-C and Ctrl-Break through a console control handler, waits, screen
// clearing through the console buffer.
#include "platform/console.h"

#include <conio.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace platform {
namespace {

volatile std::sig_atomic_t* g_interrupt_flag = nullptr;

bool interrupted() { return g_interrupt_flag != nullptr && *g_interrupt_flag != 0; }

// A handle is a console when the console accepts a mode query on it: files,
// pipes and the NUL device do not.
bool is_console(HANDLE h) {
  DWORD mode = 0;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

HANDLE stdin_handle() { return GetStdHandle(STD_INPUT_HANDLE); }

bool stdin_is_console() { return is_console(stdin_handle()); }

// One byte of standard input as the system delivers it (no text-mode
// translation, no C buffering, so keys and lines never get out of step):
// 0..255, or -1 at the end of input, on an error, or when an interrupt
// ended a console read.
int read_byte() {
  unsigned char c = 0;
  DWORD got = 0;
  if (!ReadFile(stdin_handle(), &c, 1, &got, nullptr) || got != 1) return -1;
  return c;
}

// The first interrupt asks the run to end; the program's run end then
// removes and names an unfinished output and closes its records. Every
// interrupt after it is taken as handled and ignored, so that none ends the
// process half-way through that.
BOOL WINAPI on_console_control(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  if (g_interrupt_flag == nullptr) return FALSE;
  *g_interrupt_flag = 1;
  return TRUE;
}

// The C run-time's side of the same interrupts: raise(SIGINT) and the
// run-time's own console handler end up here. The run-time puts the default
// action back before calling; the handler stays installed, so later
// interrupts are ignored as well.
void on_signal(int sig) {
  if (g_interrupt_flag != nullptr) *g_interrupt_flag = 1;
  std::signal(sig, on_signal);
}

}  // namespace

// The run-time's console reads switch echo and line input off for each
// key themselves, so the console mode is never changed for the run.
void console_begin_keys() {}
void console_end_keys() {}

bool key_waiting() { return stdin_is_console() && _kbhit() != 0; }

int read_key() {
  // A console read hands over Ctrl-C as the key 3, as _getch does.
  if (stdin_is_console()) return _getch() & 0xff;
  return read_byte();
}

bool read_line(std::string* line) {
  line->clear();
  bool got_any = false;
  bool ok = true;
  for (;;) {
    int c = read_byte();
    if (c < 0) {
      ok = got_any && !interrupted();
      break;
    }
    got_any = true;
    if (c == '\n') break;
    line->push_back(static_cast<char>(c));
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return ok;
}

LinePiece read_line_piece(std::string* piece, std::size_t max) {
  piece->clear();
  while (piece->size() < max) {
    int c = read_byte();
    if (c < 0) return LinePiece::kInputEnd;
    if (c == '\n') return LinePiece::kEnded;
    piece->push_back(static_cast<char>(c));
  }
  return LinePiece::kFull;
}

void discard_waiting_input() {
  if (stdin_is_console()) FlushConsoleInputBuffer(stdin_handle());
}

bool stdout_is_terminal() { return is_console(GetStdHandle(STD_OUTPUT_HANDLE)); }
bool stderr_is_terminal() { return is_console(GetStdHandle(STD_ERROR_HANDLE)); }

void pause_seconds(int seconds) {
  if (seconds <= 0 || !stdout_is_terminal()) return;
  // In slices, so that an interrupt is not kept waiting.
  for (int slice = 0; slice < seconds * 10 && !interrupted(); ++slice) Sleep(100);
}

void clear_screen(std::FILE* stream) {
  if (stream == nullptr) return;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!is_console(h) || !GetConsoleScreenBufferInfo(h, &info)) return;
  std::fflush(stream);
  // What the command shell's cls does: blanks in the current colours over
  // the whole buffer, the cursor to the top left corner.
  COORD home = {0, 0};
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterA(h, ' ', cells, home, &written);
  FillConsoleOutputAttribute(h, info.wAttributes, cells, home, &written);
  SetConsoleCursorPosition(h, home);
}

ConsoleCharset console_charset() { return ConsoleCharset::kCp437; }

namespace {

// True when the two handles may lead to one file, pipe or console. Which
// pipe a handle is cannot be told here, nor which file where the volume
// gives no file identity (Wine's drive Z:): those are taken as one, since
// ordered lines matter more than the buffer. Only two disk files known to
// differ, or handles of different kinds, are apart.
bool same_destination(HANDLE a, HANDLE b) {
  if (a == b) return true;
  const DWORD kind = GetFileType(a);
  if (kind != GetFileType(b)) return false;
  BY_HANDLE_FILE_INFORMATION ia;
  BY_HANDLE_FILE_INFORMATION ib;
  if (kind != FILE_TYPE_DISK || !GetFileInformationByHandle(a, &ia) ||
      !GetFileInformationByHandle(b, &ib))
    return true;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace

// The C run-time buffers the error stream too when it is no console.
void order_console_streams() {
  if (!same_destination(GetStdHandle(STD_OUTPUT_HANDLE), GetStdHandle(STD_ERROR_HANDLE))) return;
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::setvbuf(stderr, nullptr, _IONBF, 0);
}

void install_interrupt_handler(volatile std::sig_atomic_t* flag) {
  g_interrupt_flag = flag;
  std::signal(SIGINT, on_signal);
  std::signal(SIGBREAK, on_signal);
  // Registered last, so the console asks this handler first.
  SetConsoleCtrlHandler(on_console_control, TRUE);
}

// The console's handler runs on a thread of the system's own.
InterruptsHeldBack::InterruptsHeldBack() { (void)saved_; }
InterruptsHeldBack::~InterruptsHeldBack() { (void)restore_; }

}  // namespace platform
