// End-to-end tests of what keeps STRIPTAG's record of a run safe: the
// accounting file is never cut inside its text nor written when it is no
// log, a FIFO in place of a record file never stops the run, every way out
// closes the block, and the memo keeps every byte in little memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
using e2e::quoted;
using e2e::read_file;
using e2e::run;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::target_path;
using e2e::TempDir;
using e2e::write_file;

const std::string kExe = STRIPTAG_EXE;

const char kMemoPrompt[] =
    "\n\n\nInput up to 2000 characters of your memo information now.\n"
    "End with two blank lines (carriage returns)\a\n\n\n";


TEST(StriptagRecord, OnlyTheEndOfFileMarkAtTheVeryEndIsCut) {
  // A run whose command line holds a Ctrl-Z writes it into its block; the
  // next run appends after it and the first block stays whole.
  {
    Case c;
    const std::string log = c.work("run.log");
    const std::vector<std::string> args = {"-.ini", "-1", log,     "-x", "a\x1A" "b",
                                           "-f",    "*.htm", "-p", c.tree()};
    ASSERT_EQ(c.striptag(args).exit_code, 0);
    RunResult r = c.striptag(args);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string block = "\n" + kStars40 + "\n" + echoed(args) + " Initial directory: " +
                              target_path(c.tree()) + "\n" + closing(1, 1);
    EXPECT_EQ(fixed_times(read_file(log)), nl(block + block));
  }
  // A log whose end is padded with marks, zeros among them, gets the block
  // right after its text; the marks inside the text stay.
  {
    Case c;
    const std::string log = c.work("run.log");
    const std::string text = std::string("earlier \x1A run\r\n", 15);
    write_file(log, text + std::string("\x1A\x1A\0\0\x1A\0", 6));
    const std::vector<std::string> args = {"-.ini", "-1", log, "-p", c.tree()};
    ASSERT_EQ(c.striptag(args).exit_code, 0);
    EXPECT_EQ(fixed_times(read_file(log)),
              text + nl("\n" + kStars40 + "\n" + echoed(args) + " Initial directory: " +
                        target_path(c.tree()) + "\n" + closing(1, 1)));
  }
}

TEST(StriptagRecord, FileWithAZeroInsideItsTextIsNoLogAndStaysUntouched) {
  // An evidence image named as the accounting file by mistake: a million
  // bytes of which some are zeros; and a file of zeros alone.
  std::string image;
  for (unsigned i = 0; image.size() < 1000000; ++i) image += static_cast<char>(i % 251 * 7 % 251);
  const struct {
    const char* what;
    std::string contents;
  } cases[] = {
      {"an image", image},
      {"zeros alone", std::string(4096, '\0')},
      {"a zero before the text's end", std::string("log line\n\0more text\n", 20)},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Case c;
    const std::string log = c.work("case.img");
    write_file(log, k.contents);
    RunResult r = c.striptag({"-.ini", "-1", log, "-p", c.tree()});
    EXPECT_EQ(r.exit_code, 0) << "the run goes on without accounting";
    EXPECT_EQ(r.out, nl("Can't open accounting file " + target_path(log) +
                        "\n\nAccounting file not opened\n") +
                         created(c.t / "tree/page.htm.ttx"));
    EXPECT_TRUE(read_file(log) == k.contents) << "the file is left as it was";
  }
}

TEST(StriptagRecord, FifoInPlaceOfARecordFileIsRefusedNotWaitedFor) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "FIFOs are POSIX things";
  const struct {
    const char* what;
    std::vector<std::string> args;  // FIFO stands for the FIFO's path
    bool acct_env;                  // ACCT names the FIFO
    int exit_code;
    std::string out;                // FIFO stands for the FIFO's path
  } cases[] = {
      {"-1", {"-1", "FIFO"}, false, 0,
       "Can't open accounting file FIFO\n\nAccounting file not opened\n" },
      {"--accounting=", {"--accounting=FIFO"}, false, 0,
       "Can't open accounting file FIFO\n\nAccounting file not opened\n"},
      {"ACCT", {}, true, 0, "Can't open accounting file FIFO\n"},
      {"--memo=", {"--memo=FIFO"}, false, 0, "Can't open memo file FIFO\n"},
      {"--FILES=", {"--FILES=FIFO"}, false, 2, "\nCan't open file extention file FIFO"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Case c;
    const std::string fifo = c.work("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> args = {"-.ini"};
    for (std::string a : k.args) {
      const std::size_t at = a.find("FIFO");
      if (at != std::string::npos) a.replace(at, 4, fifo);
      args.push_back(a);
    }
    args.insert(args.end(), {"-p", c.tree()});
    RunOptions o;
    // A wait would fail, not block the suite.
    o.shell_prefix = (k.acct_env ? "export ACCT=" + quoted(fifo) + "; " : "") + "exec timeout 20 ";
    o.stdin_text = "a note\n\n\n";
    RunResult r = run(kExe, args, o);
    EXPECT_EQ(r.exit_code, k.exit_code) << r.out << r.err;
    std::string out = k.out;
    out.replace(out.find("FIFO"), 4, fifo);
    if (k.exit_code == 0) out += created(c.t / "tree/page.htm.ttx");
    EXPECT_EQ(r.out, out);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays as it was";
  }
}

TEST(StriptagRecord, FailedWriteOfTheMemoEndsWithWriteError) {
  if (!e2e::have_failing_devices()) GTEST_SKIP() << "needs /dev/full and a native run";
  Case c;
  RunOptions o;
  o.stdin_text = "secured on site\n\n\n";
  RunResult r = c.striptag({"-.ini", "--memo=/dev/full", "-p", c.tree()}, o);
  EXPECT_EQ(r.exit_code, 8) << "a record that could not be written is no success";
  EXPECT_NE(r.err.find("\nCan't write memo file /dev/full\n"), std::string::npos) << r.err;
}

TEST(StriptagRecord, EveryWayOutClosesTheBlock) {
  const std::string help = "\n Abnormal termination. Reason: ILLEGAL or INCOMPLETE OPTION";
  const struct {
    const char* what;
    std::vector<std::string> args;  // after -.ini
    int exit_code;
    std::string ending;             // the lines before the totals
  } cases[] = {
      {"a --sour= file that cannot be opened", {"--sour=missing.txt"}, 2,
       "\n Abnormal termination. Reason: INPUT_FILE"
       "\n Ended at once by a --sour= file that cannot be opened, exit status 2"},
      {"the option list", {"-r", "-?"}, 5, help + "\n Ended at once by a help screen, exit status 5"},
      {"-x without a pattern", {"-x"}, 5, help + "\n Ended at once by a help screen, exit status 5"},
      {"the licence notice", {"-@"}, 5,
       help + "\n Ended at once by the licence notice, exit status 5"},
      {"an illegal option", {"-k"}, 5, help},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Case c;
    std::vector<std::string> args = {"-.ini"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    // The file of ACCT is open while the options are read.
    RunOptions o;
    o.env = {{"ACCT", c.work("run.log")}};
    RunResult r = c.striptag(args, o);
    EXPECT_EQ(r.exit_code, k.exit_code);
    // The options are read before the command line is written: the block
    // holds its star line and its closing lines.
    EXPECT_EQ(fixed_times(read_file(c.work("run.log"))),
              nl("\n" + kStars40 + "\n" + closing(0, 0, k.ending)));
  }
}

TEST(StriptagRecord, MemoKeepsEveryByte) {
  const std::string typed = std::string("first\0line\x1A\nsecond\n\n\nnot read\n", 31);
  // In a memo file of its own, as typed.
  {
    Case c;
    RunOptions o;
    o.stdin_text = typed;
    RunResult r = c.striptag({"-.ini", "--memo=memo.txt", "-p", c.tree()}, o);
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, nl(kMemoPrompt) + created(c.t / "tree/page.htm.ttx"));
    EXPECT_EQ(read_file(c.work("memo.txt")),
              nl("\nMEMO\n" + std::string("first\0line\x1A\nsecond\n\n", 20)));
  }
  // At the end of the block, the zero written as ^@: the log stays a text
  // file, which the next run appends to.
  {
    Case c;
    RunOptions o;
    // The memo file prompt is answered with an empty line (no file); the
    // Windows build asks with a dialog, which Wine without a display cancels.
    o.stdin_text = e2e::target_is_windows() ? typed : "\n" + typed;
    const std::vector<std::string> args = {"-.ini", "-1", "run.log", "--memo", "-f", "*.htm",
                                           "-p",    c.tree()};
    ASSERT_EQ(c.striptag(args, o).exit_code, 0);
    ASSERT_EQ(c.striptag({"-.ini", "-1", "run.log", "-f", "*.htm", "-p", c.tree()}).exit_code, 0);
    const std::string log = fixed_times(read_file(c.work("run.log")));
    const std::string memo = nl(kStars53 + "\n\nMEMO\nfirst^@line\x1A\nsecond\n\n\n" + kStars40 + "\n");
    EXPECT_NE(log.find(memo), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - nl(closing(1, 1)).size()), nl(closing(1, 1)));
  }
}

TEST(StriptagRecord, MemoLineOfAnyLengthTakesLittleMemory) {
  if (e2e::target_is_windows())
    GTEST_SKIP() << "the shell's memory limit does not reach a program under Wine";
  if (e2e::programs_sanitized())
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
  Case c;
  // One line of 256 MiB of zero bytes, stored sparse, as standard input;
  // the program may have 64 MiB of address space.
  const std::string input = c.t / "line.bin";
  const int fd = open(input.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 256LL << 20), 0);
  close(fd);
  const std::string script = "cd " + quoted(c.t / "work") + " && ulimit -v 65536 && " +
                             quoted(kExe) + " -.ini --memo=memo.txt -p " + quoted(c.tree()) +
                             " <" + quoted(input) + " >out 2>err";
  EXPECT_EQ(e2e::shell(script), 0) << read_file(c.work("err"));
  // The note stops in the line's second piece, past 5,000 characters.
  EXPECT_TRUE(read_file(c.work("memo.txt")) == "\nMEMO\n" + std::string(9998, '\0') + "\n");
}

}  // namespace
