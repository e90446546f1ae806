/*
 * Tests the POSIX console functions and the file dialog's prompt. Pipe tests swap standard input
 * for a pipe through StdinFromText and mute standard error or output with FdToNull. Signal and
 * terminal tests run in forked children (run_child, or PtyTest through forkpty), so that handlers,
 * terminal modes and exit hooks never reach the test process. A child reports its result through
 * its exit status: a key's value, 12 for success in the interrupt test, or a code of 100 and above
 * for the step that failed. The parent reads the child's terminal mode through the
 * pseudo-terminal's master side.
 */
#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "platform/dialog.h"

namespace platform {
namespace {

// Puts a pipe holding `text` (then the end of input) on standard input for
// the lifetime of the object.
class StdinFromText {
 public:
  // The old standard input is duplicated first so the destructor can put it back. The write end is
  // closed after the text, so a read past the text gets end of input. If pipe or write fails,
  // standard input is left as it was.
  explicit StdinFromText(const std::string& text) {
    saved_ = dup(STDIN_FILENO);
    int fds[2];
    if (pipe(fds) != 0) return;
    if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) return;
    close(fds[1]);
    if (fds[0] != STDIN_FILENO) {  // equal when standard input was closed
      dup2(fds[0], STDIN_FILENO);
      close(fds[0]);
    }
  }
  // When standard input was closed before (saved_ is -1), the pipe's descriptor 0 is closed, so
  // the input is closed again.
  ~StdinFromText() {
    if (saved_ >= 0) {
      dup2(saved_, STDIN_FILENO);
      close(saved_);
    } else {
      close(STDIN_FILENO);
    }
  }
  StdinFromText(const StdinFromText&) = delete;
  StdinFromText& operator=(const StdinFromText&) = delete;

 private:
  int saved_ = -1;
};

// Sends one standard descriptor to /dev/null for the lifetime of the object.
class FdToNull {
 public:
  // All stdio streams are flushed before the switch, so output buffered earlier still reaches the
  // real destination. The destructor flushes again, so output buffered during the object's life
  // goes to /dev/null and not to the restored descriptor.
  explicit FdToNull(int fd) : fd_(fd) {
    std::fflush(nullptr);
    saved_ = dup(fd);
    int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
  ~FdToNull() {
    std::fflush(nullptr);
    if (saved_ >= 0) {
      dup2(saved_, fd_);
      close(saved_);
    } else {
      close(fd_);
    }
  }
  FdToNull(const FdToNull&) = delete;
  FdToNull& operator=(const FdToNull&) = delete;

 private:
  int fd_;
  int saved_ = -1;
};

// On a pipe, key_waiting answers false without consuming a byte, even when asked twice. The ESC
// byte comes back as 27 and the end of input as -1.
TEST(ConsoleKeys, PipeIsNeverPolledButReadByteByByte) {
  StdinFromText in("a\x1b\n");
  EXPECT_FALSE(key_waiting()) << "keys are only looked for on a terminal";
  EXPECT_FALSE(key_waiting());
  console_begin_keys();  // no terminal: nothing to switch
  EXPECT_EQ(read_key(), 'a') << "key_waiting consumed input";
  EXPECT_EQ(read_key(), 27);
  EXPECT_EQ(read_key(), '\n');
  EXPECT_EQ(read_key(), -1) << "end of input";
  console_end_keys();
}

// tcflush is only called for a terminal, so bytes waiting in a pipe stay readable.
TEST(ConsoleKeys, DiscardLeavesPipedInputAlone) {
  StdinFromText in("xy");
  discard_waiting_input();
  EXPECT_EQ(read_key(), 'x');
}

// "first\r\n" gives "first" with its CR dropped, and the bare "\n" gives an empty line. "last",
// which has no line end, still counts as a line; the next call returns false. The final read_key
// of -1 shows no byte was consumed beyond the lines.
TEST(ConsoleLines, ReadLineStripsLineEnds) {
  StdinFromText in("first\r\n\nsecond\nlast");
  std::string line;
  ASSERT_TRUE(read_line(&line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(read_line(&line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(read_line(&line));
  EXPECT_EQ(line, "second");
  ASSERT_TRUE(read_line(&line)) << "a last line without line end is a line";
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(read_line(&line));
  EXPECT_EQ(read_key(), -1) << "read_line read past its line";
}

TEST(ConsoleLines, LinePiecesHoldEveryByteAndNeverMoreThanAsked) {
  // The length 16 keeps the NUL byte and stops just after "end" (9 + 3 + 1 + 3 bytes), so "end" is
  // followed only by the appended "\n".
  StdinFromText in(std::string("abcdefg\r\n\0x\n\nend", 16) + "\n" + "last");
  std::string piece;
  const struct {
    LinePiece end;
    std::string piece;
  } expected[] = {
      {LinePiece::kFull, "abc"},
      {LinePiece::kFull, "def"},
      {LinePiece::kEnded, "g\r"},  // the CR is the caller's to judge
      {LinePiece::kEnded, std::string("\0x", 2)},
      {LinePiece::kEnded, ""},
      {LinePiece::kFull, "end"},
      {LinePiece::kEnded, ""},  // a full piece is not read past
      {LinePiece::kFull, "las"},
      {LinePiece::kInputEnd, "t"},
      {LinePiece::kInputEnd, ""},
  };
  // With max 3: "abcdefg\r\n" gives "abc", "def", then "g\r" ended. After the full piece "end",
  // the next call meets "\n" at once and returns an empty ended piece. "last" gives "las", then
  // "t" at the input's end, then an empty piece.
  for (const auto& e : expected) {
    EXPECT_EQ(read_line_piece(&piece, 3), e.end);
    EXPECT_EQ(piece, e.piece);
  }
}

TEST(FileDialog, PromptAndOneLine) {
  struct Case {
    const char* input;
    bool must_exist;
    bool chosen;
    const char* name;
    const char* what;
  };
  const Case cases[] = {
      {"out.txt\nrest\n", false, true, "out.txt", "a typed name"},
      {"\nout.txt\n", false, false, "", "an empty line cancels"},
      {"", false, false, "", "end of input cancels"},
      {"/no/such/file\n/dev/null\n", true, true, "/dev/null", "a missing file is asked again"},
      {"/no/such/file\n", true, false, "", "then end of input cancels"},
      {"/\n/dev/null\n", true, true, "/dev/null", "a directory is no input file"},
      {"/no/such/file\n", false, true, "/no/such/file", "a new output name is taken"},
  };
  // Each case gets fresh input and muted standard error. With must_exist, a missing path or a
  // directory is asked for again. An empty line or the end of input cancels and leaves the name
  // empty.
  for (const Case& c : cases) {
    StdinFromText in(c.input);
    FdToNull quiet(STDERR_FILENO);
    std::string name;
    bool chosen = choose_file("Output File Selection", "OUT", nullptr, c.must_exist, &name);
    EXPECT_EQ(chosen, c.chosen) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
  }
}

// Off a terminal, pause_seconds(3) returns at once (under 0.5 s), and clear_screen writes no byte
// to a temporary file (its position stays 0).
TEST(ConsoleOutput, NoWaitAndNoClearOffTerminal) {
  FdToNull quiet(STDOUT_FILENO);
  EXPECT_FALSE(stdout_is_terminal());
  auto started = std::chrono::steady_clock::now();
  pause_seconds(3);
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_LT(took, 0.5) << "waited although standard output is no terminal";

  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  clear_screen(f);
  EXPECT_EQ(std::ftell(f), 0L) << "cleared a stream that is no terminal";
  std::fclose(f);
}

// The three locale variables are saved, then unset and set afresh for each case, and restored at
// the end. A locale name that is not installed makes newlocale fail, so the charset is judged from
// the variable's text.
TEST(ConsoleCharset, FromTheLocaleVariables) {
  const char* vars[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::string saved[3];
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(vars[i]);
    had[i] = v != nullptr;
    if (had[i]) saved[i] = v;
  }
  struct Case {
    const char* lc_all;
    const char* lang;
    bool utf8;
    const char* what;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, "no locale: C"},
      {"C", nullptr, false, "C locale"},
      {"C.UTF-8", nullptr, true, "C.UTF-8"},
      {nullptr, "C.UTF-8", true, "LANG alone"},
      {"C", "C.UTF-8", false, "LC_ALL wins over LANG"},
      {"zz_ZZ.UTF-8", nullptr, true, "a locale not installed still names its charset"},
      {"zz_ZZ.ISO-8859-1", nullptr, false, "not UTF-8"},
  };
  for (const Case& c : cases) {
    for (const char* v : vars) unsetenv(v);
    if (c.lc_all != nullptr) setenv("LC_ALL", c.lc_all, 1);
    if (c.lang != nullptr) setenv("LANG", c.lang, 1);
    EXPECT_EQ(console_charset(), c.utf8 ? ConsoleCharset::kUtf8 : ConsoleCharset::kAscii)
        << c.what;
  }
  for (int i = 0; i < 3; ++i) {
    if (had[i]) {
      setenv(vars[i], saved[i].c_str(), 1);
    } else {
      unsetenv(vars[i]);
    }
  }
}

// Runs `body` in a child process; returns its wait status.
int run_child(const std::function<int()>& body) {
  // The flush before fork keeps buffered output from being written by both processes. _exit makes
  // the body's return value the exit status without running the child's atexit hooks.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// Each forked child has its own copy, which its interrupt handler sets.
volatile std::sig_atomic_t g_flag = 0;

// The first interrupt sets the flag; every later one, of either kind, is
// ignored, so that the run end the flag leads to is never cut short.
TEST(Interrupts, FirstSetsTheFlagLaterOnesAreIgnored) {
  // raise runs the handler before it returns, so the flag is 1 right after the first signal. The
  // six later raises must all be ignored for the child to reach exit code 12.
  for (int sig : {SIGINT, SIGTERM}) {
    int status = run_child([sig] {
      install_interrupt_handler(&g_flag);
      std::raise(sig);
      if (g_flag != 1) return 10;
      for (int i = 0; i < 3; ++i) {
        std::raise(SIGINT);
        std::raise(SIGTERM);
      }
      return 12;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " ended the process";
    EXPECT_EQ(WEXITSTATUS(status), 12) << "signal " << sig;
  }
}

// Terminal tests: the child runs on a new pseudo-terminal as its controlling
// terminal; the parent types into the master side and reads the slave's mode
// through it.
class PtyTest : public ::testing::Test {
 protected:
  // The child gets the slave side as its controlling terminal and standard streams; the parent
  // keeps master_. If forkpty fails, pid_ stays negative and the tests stop at their first
  // assertion.
  void start(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) return;
    if (pid_ == 0) _exit(body());
  }
  void TearDown() override {
    // A child still running after a failed assertion is killed and reaped; finish sets pid_ to -1,
    // so a reaped child is not killed.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  // Waits (at most 5 s) for the child to print `mark`.
  bool wait_for(char mark) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls in 100 ms steps; bytes before the mark are dropped. A failed read (the slave side
    // closed) ends the wait with false.
    while (std::chrono::steady_clock::now() < deadline) {
      struct pollfd pfd = {master_, POLLIN, 0};
      if (poll(&pfd, 1, 100) <= 0) continue;
      char buf[64];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == mark) return true;
      }
    }
    return false;
  }
  // Reads what the child writes until it ends (at most 5 s).
  std::string read_all() {
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      struct pollfd pfd = {master_, POLLIN, 0};
      if (poll(&pfd, 1, 100) <= 0) continue;
      char buf[256];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;  // the slave side is closed
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // tcgetattr on the master descriptor reports the slave terminal's settings, which the child
  // changes.
  tcflag_t lflag() {
    struct termios t;
    if (tcgetattr(master_, &t) != 0) return 0;
    return t.c_lflag;
  }
  int finish() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  int master_ = -1;
  pid_t pid_ = -1;
};

// Both bits are set in the saved mode and both cleared in key mode.
constexpr tcflag_t kCanonEcho = ICANON | ECHO;

// Child side: switches to key mode, reports, waits for a key and returns it
// (through exit(), so that the exit hook restores the mode).
int key_child() {
  // Codes 103 and 104 mean key_waiting answered true before a key was typed, or still true after
  // the key was read. std::exit runs the atexit hook that restores the mode, so the typed ESC
  // becomes exit code 27.
  console_begin_keys();
  bool waiting_before = key_waiting();
  if (write(STDOUT_FILENO, "R", 1) != 1) return 101;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!key_waiting()) {
    if (std::chrono::steady_clock::now() > deadline) return 102;
    usleep(10000);
  }
  int c = read_key();
  if (waiting_before) return 103;
  if (key_waiting()) return 104;
  std::exit(c);
}

TEST_F(PtyTest, KeyModeOnTerminalRestoredAtExit) {
  start(key_child);
  ASSERT_GT(pid_, 0) << "forkpty failed";
  ASSERT_TRUE(wait_for('R'));
  EXPECT_EQ(lflag() & kCanonEcho, 0u) << "terminal not in non-canonical, no-echo mode";
  ASSERT_EQ(write(master_, "\x1b", 1), 1);
  int status = finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 27);
  EXPECT_EQ(lflag() & kCanonEcho, kCanonEcho) << "mode not restored by exit()";
}

TEST_F(PtyTest, RestoredWhenTerminatedBySignal) {
  // SIGTERM still has its default handler when keys begin, so install_exit_hooks puts
  // restore_and_reraise on it. The child still dies by SIGTERM, but only after the mode is
  // restored.
  start([] {
    console_begin_keys();
    if (write(STDOUT_FILENO, "R", 1) != 1) return 101;
    for (;;) pause();
  });
  ASSERT_GT(pid_, 0) << "forkpty failed";
  ASSERT_TRUE(wait_for('R'));
  EXPECT_EQ(lflag() & kCanonEcho, 0u);
  kill(pid_, SIGTERM);
  int status = finish();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(lflag() & kCanonEcho, kCanonEcho) << "mode not restored on SIGTERM";
}

TEST_F(PtyTest, InterruptWhileWaitingForAKeyIsCtrlC) {
  // The handler is installed before the keys begin, so install_exit_hooks leaves SIGINT alone. The
  // interrupt sets the flag, cuts the poll short, and read_key returns 3 for Ctrl-C; exit code 100
  // means the flag was not set.
  start([] {
    install_interrupt_handler(&g_flag);
    console_begin_keys();
    if (write(STDOUT_FILENO, "R", 1) != 1) return 101;
    int c = read_key();
    std::exit(g_flag == 1 ? c : 100);
  });
  ASSERT_GT(pid_, 0) << "forkpty failed";
  ASSERT_TRUE(wait_for('R'));
  usleep(50000);  // let the child reach its read
  kill(pid_, SIGINT);
  int status = finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(lflag() & kCanonEcho, kCanonEcho) << "mode not restored by the normal exit";
}

TEST_F(PtyTest, LineInputEchoesAndKeyModeReturns) {
  start([] {
    console_begin_keys();
    if (write(STDOUT_FILENO, "R", 1) != 1) return 101;
    std::string line;
    if (!read_line(&line)) return 102;
    if (write(STDOUT_FILENO, "L", 1) != 1) return 101;
    int c = read_key();
    return line == "memo" && c == 'k' ? 0 : 103;
  });
  ASSERT_GT(pid_, 0) << "forkpty failed";
  ASSERT_TRUE(wait_for('R'));
  // Gives the child time to enter read_line, which brings back the saved mode with echo, before
  // that mode is checked.
  usleep(50000);
  EXPECT_EQ(lflag() & kCanonEcho, kCanonEcho) << "line typed without echo";
  ASSERT_EQ(write(master_, "memo\n", 5), 5);
  ASSERT_TRUE(wait_for('L'));
  EXPECT_EQ(lflag() & kCanonEcho, 0u) << "key mode not back after the line";
  ASSERT_EQ(write(master_, "k", 1), 1);
  int status = finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(PtyTest, WaitsAndClearsOnTerminal) {
  // On the pseudo-terminal, standard output is a terminal: the ANSI clear must come first in the
  // output, and a 1 s pause must take at least 0.9 s. read_all collects the output until the
  // child's exit closes the slave side.
  start([] {
    if (!stdout_is_terminal()) return 101;
    clear_screen(stdout);
    auto started = std::chrono::steady_clock::now();
    pause_seconds(1);
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("took %s\n", took >= 0.9 ? "long" : "short");
    std::fflush(stdout);
    return 0;
  });
  ASSERT_GT(pid_, 0) << "forkpty failed";
  std::string out = read_all();
  int status = finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(out.find("\x1b[H\x1b[2J"), 0u) << "no ANSI clear first: " << out;
  EXPECT_NE(out.find("took long"), std::string::npos) << "did not wait on a terminal: " << out;
}

}  // namespace
}  // namespace platform
