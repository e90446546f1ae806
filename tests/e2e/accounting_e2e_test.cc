// End-to-end tests of STRIPTAG's run log: the accounting file from each of
// its sources, the block a run leaves there, and the memo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/accounting_support.h"
#include "tests/e2e/e2e_support.h"

namespace {

using e2e::block::Case;
using e2e::block::closing;
using e2e::block::echoed;
using e2e::block::fixed_times;
using e2e::block::kStars40;
using e2e::block::kStars53;
using e2e::block::program;

using e2e::created;
using e2e::nl;
using e2e::read_file;
using e2e::run;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::target_path;
using e2e::TempDir;
using e2e::write_file;

// Spliced as a string into the shell scripts of the interrupt tests.
const std::string kExe = STRIPTAG_EXE;


TEST(StriptagAccounting, RunLeavesOneWholeBlockAndMakesMissingDirectories) {
  Case c;
  // The blank in "case 7" and the two missing levels check that each missing directory is created,
  // outer one first, and that a path with a blank works.
  const std::string log = c.t / "logs/case 7/run.log";
  const std::vector<std::string> args = {"-.ini", "-1", log, "-f", "*.htm", "-p", c.tree()};
  RunResult r = c.striptag(args);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, nl("Creating (log\\error) directory:  " + target_path(c.t / "logs") + "\n" +
                      "Creating (log) directory:  " + target_path(c.t / "logs/case 7") + "\n") +
                       created(c.t / "tree/page.htm.ttx"));
  // A block opens with a blank line and 40 stars, echoes the command line and the initial
  // directory, then closes with the totals for one directory and one file.
  const std::string block = "\n" + kStars40 + "\n" + echoed(args) +
                            " Initial directory: " + target_path(c.tree()) + "\n" + closing(1, 1);
  // fixed_times replaces the finishing time and the elapsed figures, so the whole block can be
  // compared exactly.
  EXPECT_EQ(fixed_times(read_file(log)), nl(block));

  // A second run appends its block; the first stays as it was.
  r = c.striptag(args);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(fixed_times(read_file(log)), nl(block + block));
}

TEST(StriptagAccounting, EnvironmentFileWithoutADirectoryPart) {
  Case c;
  RunOptions o;
  o.env = {{"ACCT", "On"}};
  RunResult r = c.striptag({"-.ini", "-p", c.tree()}, o);
  ASSERT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, created(c.t / "tree/page.htm.ttx")) << "no directory line, no wait";
  // With ACCT set to On, the record goes to acct-ing in the working directory, not to a file named
  // On.
  const std::string block = fixed_times(read_file(c.t / "work/acct-ing"));
  // The 42 bytes are a newline, 40 stars and a newline; each of the two line ends adds whatever
  // extra bytes nl gives a single "\n", so the length is 44 if that is two bytes.
  EXPECT_EQ(block.substr(0, 42 + 2 * (nl("\n").size() - 1)), nl("\n" + kStars40 + "\n"));
  EXPECT_NE(block.find(nl(closing(1, 1))), std::string::npos) << block;
}

// Each case opens first.log from ACCT, then names a later file another way; first_file is what
// first.log must hold afterwards, with OTHER standing for the second file's path.
TEST(StriptagAccounting, LaterSourcesCloseTheEarlierFileWithTheirLine) {
  const std::string star = "\n" + kStars40 + "\n";
  struct {
    const char* what;
    std::vector<std::string> args;  // after -.ini or with the INI file below
    std::string ini;                // STRIPTAG.ini in the current directory
    std::string first_file;         // the environment's file afterwards
    bool second_gets_block;
  } cases[] = {
      {"option -1", {"-.ini", "-1", "other.log"}, "",
       star + "This file closed.\nAccounting file overridden by option -1 file pointing to " +
           "OTHER\n",
       true},
      {"INI file", {}, "LOG=other.log\n",
       star + "This file closed.\nAccounting file overridden by .ini file pointing to OTHER\n",
       true},
      {"long option", {"-.ini", "--accounting=other.log"}, "",
       star + "Previous log closed, and other.log opened\n", true},
      {"+1", {"-.ini", "+1"}, "", star, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Case c;
    // The INI file's value is upper-cased where file names ignore case.
    const bool upper = !k.ini.empty() && e2e::target_is_windows();
    const std::string other = c.t / (upper ? "work/OTHER.LOG" : "work/other.log");
    if (!k.ini.empty()) write_file(c.t / "work/STRIPTAG.ini", k.ini);
    RunOptions o;
    o.env = {{"ACCT", c.t / "work/first.log"}};
    std::vector<std::string> args = k.args;
    args.insert(args.end(), {"-p", c.tree()});
    RunResult r = c.striptag(args, o);
    ASSERT_EQ(r.exit_code, 0) << r.out;
    std::string want = k.first_file;
    const std::size_t at = want.find("OTHER");
    // Only the first "OTHER" is replaced; each expected text holds at most one.
    if (at != std::string::npos) want.replace(at, 5, target_path(other));
    EXPECT_EQ(read_file(c.t / "work/first.log"), nl(want));
    // For +1, no second file appears and first.log keeps only the opening stars.
    EXPECT_EQ(e2e::file_exists(other), k.second_gets_block);
    if (k.second_gets_block) {
      // The 53 stars close a block, so finding them shows that the second file received a finished
      // block.
      EXPECT_NE(read_file(other).find(kStars53), std::string::npos);
    }
  }
}

TEST(StriptagAccounting, IniOffLeavesTheEnvironmentsFileOpen) {
  Case c;
  // ACCT=OFF from the INI file does not close the file already opened from the environment: the
  // INI contents are echoed into it and its block still closes.
  write_file(c.t / "work/STRIPTAG.ini", "ACCT=OFF\n");
  RunOptions o;
  o.env = {{"ACCT", c.t / "work/first.log"}};
  RunResult r = c.striptag({"-p", c.tree()}, o);
  ASSERT_EQ(r.exit_code, 0);
  const std::string log = fixed_times(read_file(c.t / "work/first.log"));
  EXPECT_NE(log.find(nl(" INI FILE CONTENTS\n ACCT=OFF\n END INI FILE\n")), std::string::npos)
      << log;
  // The first 30 characters span the leading newline and the totals line up to "0 byt", so only
  // the totals are checked.
  EXPECT_NE(log.find(nl(closing(1, 1).substr(0, 30))), std::string::npos) << log;
}

TEST(StriptagAccounting, UnopenableFileIsReportedAndTheRunGoesOn) {
  Case c;
  // A directory that holds a file sits where the log should go, so opening the log as a file
  // fails.
  write_file(c.t / "work/taken.log/in-the-way", "");
  RunResult r = c.striptag({"-.ini", "-1", c.t / "work/taken.log", "-p", c.tree()});
  // The failure is only reported: the exit code stays 0 and the page is still converted.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, nl("Can't open accounting file " + target_path(c.t / "work/taken.log") +
                      "\n\nAccounting file not opened\n") +
                       created(c.t / "tree/page.htm.ttx"));
}

TEST(StriptagAccounting, FailureToWriteTheBlockIsSaid) {
  // Writes to /dev/full fail with no space left, so the open succeeds and only writing the block
  // fails.
  if (!e2e::have_failing_devices()) GTEST_SKIP() << "needs /dev/full and a native run";
  Case c;
  RunOptions o;
  o.env = {{"ACCT", "/dev/full"}};
  RunResult r = c.striptag({"-.ini", "-p", c.tree()}, o);
  EXPECT_EQ(r.exit_code, 8) << "the copies are complete, but the record is not";
  EXPECT_NE(r.err.find("\nCan't write accounting file /dev/full\n"), std::string::npos) << r.err;
}

// The prompt printed before the memo is read; \a rings the terminal bell.
const char kMemoPrompt[] =
    "\n\n\nInput up to 2000 characters of your memo information now.\n"
    "End with two blank lines (carriage returns)\a\n\n\n";

// The expected note is the memo file's text after its "\nMEMO\n" header. The 6000-byte line checks
// that a long line is not split, and "\r\n" input must be stored as "\n".
TEST(StriptagAccounting, MemoGoesToItsOwnFile) {
  const struct {
    const char* what;
    std::string typed;
    std::string note;
  } cases[] = {
      {"two blank lines end it", "first line\nx\nsecond\n\n\nnot read\n",
       "first line\n\nsecond\n\n"},
      {"the end of input ends it", "only line\n", "only line\n"},
      {"a long line is kept whole", std::string(6000, 'm') + "\nnot read\n",
       std::string(6000, 'm') + "\n"},
      {"Windows line ends", "first\r\n\r\n\r\n", "first\n\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Case c;
    const std::string memo = c.t / "work/memo.txt";
    RunOptions o;
    o.stdin_text = k.typed;
    // The memo path is relative, so the file is created in the run's working directory, c.t /
    // "work".
    RunResult r = c.striptag({"-.ini", "--memo=memo.txt", "-p", c.tree()}, o);
    ASSERT_EQ(r.exit_code, 0);
    // The prompt comes before the conversion line on standard output.
    EXPECT_EQ(r.out, nl(kMemoPrompt) + created(c.t / "tree/page.htm.ttx"));
    EXPECT_EQ(read_file(memo), nl("\nMEMO\n" + k.note));
  }
}

TEST(StriptagAccounting, MemoWithoutAFileOfItsOwnEndsTheAccountingBlock) {
  Case c;
  const std::string log = c.t / "work/run.log";
  RunOptions o;
  // The memo file prompt is answered with an empty line (no file); the
  // Windows build asks with a dialog, which Wine without a display cancels.
  o.stdin_text = e2e::target_is_windows() ? "secured on site\n\n\n" : "\nsecured on site\n\n\n";
  // --memo without a value asks for a memo file; with none given, the memo is appended to the
  // accounting file after the block's closing stars.
  RunResult r = c.striptag({"-.ini", "-1", log, "--memo", "-p", c.tree()}, o);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string text = fixed_times(read_file(log));
  const std::string tail = nl(kStars53 + "\n\nMEMO\nsecured on site\n\n");
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(StriptagAccounting, InterruptedRunCompletesItsBlock) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "a POSIX signal sent to Wine is not a console Ctrl-C";
  // About 48 MiB of page text (48u << 20 bytes) keeps the conversion running long enough for the
  // signal to arrive during the copy.
  std::string big;
  while (big.size() < (48u << 20)) big += "<p>hello world &nbsp; again</p>\n";
  for (const char* sig : {"INT", "TERM"}) {
    TempDir t;
    write_file(t / "big.htm", big);
    const std::string log = t / "run.log";
    // The shell polls up to 1000 times at 10 ms (about 10 s) until the output file is non-empty,
    // signals the run, waits for it and writes its exit status to rc.
    const std::string script =
        "cd '" + t.path() + "' && { '" + kExe + "' -.ini -1 run.log -f '*.htm' -p . </dev/null " +
        ">out 2>err & pid=$!; i=0; while [ ! -s big.htm.ttx ] && [ $i -lt 1000 ]; do " +
        "sleep 0.01; i=$((i+1)); done; kill -" + sig + " $pid; wait $pid; echo $? >rc; }";
    ASSERT_EQ(std::system(script.c_str()), 0);
    // Status 1, not the shell's 128 plus the signal number, shows that the run ended through its
    // own exit path.
    EXPECT_EQ(read_file(t / "rc"), "1\n") << sig;
    // The echo is spelled out rather than built by echoed(), because the arguments are relative
    // and '*.htm' reaches the program unexpanded.
    const std::string block = "\n" + kStars40 + "\n" + " " + program() +
                              " -.ini -1 run.log -f *.htm -p .\n Initial directory: " +
                              t.path() + "\n" +
                              closing(1, 1, "\n Abnormal termination. Reason: USER_ABORTED");
    EXPECT_EQ(fixed_times(read_file(log)), block) << sig;
  }
}

// Interrupts keep coming while the run is ending (a user pressing Ctrl-C
// again and again, a supervisor sending SIGTERM after SIGINT): the run end
// still removes and names the cut copy and closes the block.
TEST(StriptagAccounting, BurstOfInterruptsDoesNotCutTheRunEnd) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "a POSIX signal sent to Wine is not a console Ctrl-C";
  std::string big;
  while (big.size() < (48u << 20)) big += "<p>hello world &nbsp; again</p>\n";
  struct Burst {
    const char* first;
    const char* then;  // the signals sent after the first, in turn
  };
  // The third burst sends TERM and INT in turn after a first INT.
  const Burst bursts[] = {{"INT", "INT"}, {"TERM", "TERM"}, {"INT", "TERM INT"}};
  for (const Burst& b : bursts) {
    TempDir t;
    write_file(t / "big.htm", big);
    // After the first signal, 500 rounds send every signal in b.then; kill errors are discarded
    // because the process may already have ended.
    const std::string script =
        "cd '" + t.path() + "' && { '" + kExe + "' -.ini -1 run.log -f '*.htm' -p . </dev/null " +
        ">out 2>err & pid=$!; i=0; while [ ! -s big.htm.ttx ] && [ $i -lt 1000 ]; do " +
        "sleep 0.01; i=$((i+1)); done; kill -" + b.first + " $pid; i=0; " +
        "while [ $i -lt 500 ]; do for s in " + b.then + "; do kill -$s $pid 2>/dev/null; done; " +
        "i=$((i+1)); done; wait $pid; echo $? >rc; }";
    ASSERT_EQ(std::system(script.c_str()), 0);
    const std::string what = std::string(b.first) + " then " + b.then;
    EXPECT_EQ(read_file(t / "rc"), "1\n") << what;
    // Standard output must report the removal of the partial copy, so the later signals did not
    // cut the cleanup short.
    EXPECT_EQ(read_file(t / "out"), created(t / "big.htm.ttx") + "\nIncomplete output file " +
                                        (t / "big.htm.ttx") + " removed")
        << what;
    EXPECT_FALSE(e2e::file_exists(t / "big.htm.ttx")) << what << ": no cut copy is left";
    const std::string block = "\n" + kStars40 + "\n" + " " + program() +
                              " -.ini -1 run.log -f *.htm -p .\n Initial directory: " +
                              t.path() + "\n" +
                              closing(1, 1, "\n Abnormal termination. Reason: USER_ABORTED");
    // The block matches the single-signal case exactly: the later signals add no second
    // abnormal-termination line.
    EXPECT_EQ(fixed_times(read_file(t / "run.log")), block) << what;
  }
}

}  // namespace
