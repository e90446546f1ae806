// End-to-end tests of what the programs promise an examiner: an input is
// never changed, an output is complete or named as incomplete, and the exit
// status never says success when a selected file got no complete copy.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::file_exists;
using e2e::created;
using e2e::nl;
using e2e::quoted;
using e2e::read_file;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::shell;
using e2e::target_path;
using e2e::TempDir;
using e2e::write_file;

const std::string kStriptag = STRIPTAG_EXE;
const std::string kColsift = COLSIFT_EXE;
const std::string kRepsift = REPSIFT_EXE;

const std::string kList =
    "Name\tSize\tMetadata\nreport.doc\t1\tAuthor: Ann  Title: Plans\n";
const std::string kReport = "<td>Metadata:</td><td>Author: Ann<br>Title: Plans<br></td>\n";

bool is_plain_file_of_one_name(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

// Links that an examined tree may hold at the name of an output.
struct LinkCase {
  const char* what;
  bool symbolic;
  bool to_input;  // else to a file outside the tree
};
const LinkCase kLinkCases[] = {
    {"symbolic link to the input", true, true},
    {"hard link to the input", false, true},
    {"symbolic link to a file outside the tree", true, false},
    {"hard link to a file outside the tree", false, false},
};

// Puts the link of `c` at `at`, pointing to `input` or to `outside`.
void make_link(const LinkCase& c, const std::string& input, const std::string& outside,
               const std::string& at) {
  const std::string target = c.to_input ? input : outside;
  const int rc = c.symbolic ? symlink(target.c_str(), at.c_str()) : link(target.c_str(), at.c_str());
  ASSERT_EQ(rc, 0) << c.what;
}

// Wine opens through a symbolic link of the host like through any file
// name: the Windows program cannot see it as a link.
bool skip_link_case(const LinkCase& c) { return c.symbolic && e2e::target_is_windows(); }

TEST(Evidence, LinkAtTheCopyNameIsReplacedNeverWrittenThrough) {
  for (const LinkCase& c : kLinkCases) {
    if (skip_link_case(c)) continue;
    TempDir t;
    TempDir elsewhere;
    const std::string victim = elsewhere / "victim.txt";
    write_file(t / "a.htm", "<b>Hello</b>");
    write_file(victim, "not to be touched");
    make_link(c, t / "a.htm", victim, t / "a.htm.ttx");
    const RunResult r = e2e::run(kStriptag, {"-f", "*.htm", "-p", t.path()});
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.out, created(t / "a.htm.ttx")) << c.what;
    EXPECT_EQ(read_file(t / "a.htm"), "<b>Hello</b>") << c.what;
    EXPECT_EQ(read_file(victim), "not to be touched") << c.what;
    EXPECT_EQ(read_file(t / "a.htm.ttx"), "Hello") << c.what;
    EXPECT_TRUE(is_plain_file_of_one_name(t / "a.htm.ttx")) << c.what;
  }
}

TEST(Evidence, LinkAtTheSiftOutputNameIsReplacedNeverWrittenThrough) {
  const struct {
    const char* program;
    std::string exe;
    const char* input;
    const char* output;
    std::string content;
    std::string item;
  } programs[] = {
      {"colsift", kColsift, "list.txt", "list_tmp.txt", kList, "Author:"},
      {"repsift", kRepsift, "report.html", "report_tmp.html", kReport, "Title"},
  };
  for (const auto& p : programs) {
    for (const LinkCase& c : kLinkCases) {
      if (skip_link_case(c)) continue;
      TempDir t;
      TempDir elsewhere;
      const std::string victim = elsewhere / "victim.txt";
      write_file(t / p.input, p.content);
      write_file(victim, "not to be touched");
      make_link(c, t / p.input, victim, t / p.output);
      const RunResult r = e2e::run(p.exe, {t / p.input, p.item});
      EXPECT_EQ(r.exit_code, 0) << p.program << ": " << c.what;
      EXPECT_EQ(read_file(t / p.input), p.content) << p.program << ": " << c.what;
      EXPECT_EQ(read_file(victim), "not to be touched") << p.program << ": " << c.what;
      EXPECT_TRUE(is_plain_file_of_one_name(t / p.output)) << p.program << ": " << c.what;
      EXPECT_NE(read_file(t / p.output).find("Ann"), std::string::npos)
          << p.program << ": " << c.what;
    }
  }
}

// What is not a regular file is never read: no hang on a FIFO, no endless
// read of a device, no output for it.
TEST(Evidence, SiftInputThatIsNoRegularFileIsRefused) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "FIFOs and device files are POSIX things";
  TempDir t;
  ASSERT_EQ(mkfifo((t / "fifo.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((t / "folder.txt").c_str(), 0700), 0);
  for (const std::string& exe : {kColsift, kRepsift}) {
    for (const std::string& input : {t / "fifo.txt", t / "folder.txt", std::string("/dev/zero")}) {
      RunOptions o;
      o.shell_prefix = "exec timeout 20 ";  // a hang would fail, not block the suite
      const RunResult r = e2e::run(exe, {input, "Author:"}, o);
      EXPECT_EQ(r.exit_code, 1) << exe << " " << input;
      EXPECT_EQ(r.out, "\ncan't open input file") << exe << " " << input;
    }
  }
  EXPECT_EQ(e2e::list_dir(t.path()), (std::vector<std::string>{"fifo.txt", "folder.txt"}));
}

// A file replaced by a FIFO after the directory was listed: the open does
// not block, the file is named, and the run ends with READ_ERROR.
TEST(Evidence, FileReplacedByAFifoDuringTheRunIsNamedNotWaitedFor) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "FIFOs are POSIX things";
  TempDir t;
  std::string big;
  while (big.size() < (48u << 20)) big += "<p>hello world &nbsp; again</p>\n";
  write_file(t / "a.htm", big);
  write_file(t / "z.htm", "z");
  // z.htm becomes a FIFO while a.htm is being converted.
  const std::string script =
      "cd " + quoted(t.path()) + " && { timeout 60 " + quoted(kStriptag) +
      " -f '*.htm' -p . </dev/null >out 2>err & pid=$!; i=0; "
      "while [ ! -s a.htm.ttx ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; "
      "rm z.htm; mkfifo z.htm; wait $pid; echo $? >rc; }";
  ASSERT_EQ(shell(script), 0);
  if (read_file(t / "out").find("z.htm.ttx") != std::string::npos)
    GTEST_SKIP() << "the conversion of a.htm ended before z.htm could be replaced";
  EXPECT_EQ(read_file(t / "rc"), "10\n");
  EXPECT_EQ(read_file(t / "out"), "\ncreated:  " + (t / "a.htm.ttx") +
                                      "\nCan't open input file " + (t / "z.htm"));
  EXPECT_FALSE(file_exists(t / "z.htm.ttx"));
}

// Standard output that goes to a pipe whose reader is gone: the copies are
// all made, and the run says that its list was lost.
TEST(Evidence, ClosedPipeOnStandardOutputDoesNotStopTheRun) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "a POSIX pipe signal does not reach Wine";
  TempDir t;
  for (int i = 0; i < 300; ++i)
    write_file(t / ("page_with_a_rather_long_name_" + std::to_string(i) + ".htm"), "<b>x</b>");
  // The reader (true) has gone before the program writes its first line.
  const std::string script = "cd " + quoted(t.path()) + " && { sleep 0.3; " + quoted(kStriptag) +
                             " -f '*.htm' -p . </dev/null 2>err; echo $? >rc; } | true";
  ASSERT_EQ(shell(script), 0);
  EXPECT_EQ(read_file(t / "rc"), "8\n");
  for (int i = 0; i < 300; ++i) {
    const std::string copy = t / ("page_with_a_rather_long_name_" + std::to_string(i) + ".htm.ttx");
    ASSERT_EQ(read_file(copy), "x") << copy;
  }
  const std::string err = read_file(t / "err");
  EXPECT_EQ(err.rfind("\nCan't write standard output\n\nAbnormal termination. Reason: WRITE_ERROR\n\n", 0),
            0u)
      << err;
  EXPECT_NE(err.find("300 files"), std::string::npos) << err;
}

TEST(Evidence, StandardOutputThatCannotBeWrittenIsNoSuccess) {
  if (!e2e::have_failing_devices()) GTEST_SKIP() << "needs /dev/full and a native run";
  TempDir t;
  write_file(t / "a.htm", "<b>A</b>");
  write_file(t / "list.txt", kList);
  write_file(t / "report.html", kReport);
  const struct {
    const char* what;
    std::string command;
    int code;
    const char* output;
  } cases[] = {
      {"STRIPTAG", quoted(kStriptag) + " -f '*.htm' -p .", 8, "a.htm.ttx"},
      {"colsift", quoted(kColsift) + " list.txt Author:", 1, "list_tmp.txt"},
      {"repsift", quoted(kRepsift) + " report.html Title", 1, "report_tmp.html"},
  };
  for (const auto& c : cases) {
    const int rc =
        shell("cd " + quoted(t.path()) + " && " + c.command + " </dev/null >/dev/full 2>err");
    EXPECT_EQ(rc, c.code) << c.what;
    EXPECT_NE(read_file(t / "err").find("\nCan't write standard output\n"), std::string::npos)
        << c.what << ": " << read_file(t / "err");
    EXPECT_NE(read_file(t / c.output), "") << c.what << ": the output itself is complete";
  }
  EXPECT_EQ(read_file(t / "a.htm.ttx"), "A");
}

TEST(Evidence, SiftLineLargerThanMemoryIsReportedAndLeavesNoOutput) {
  if (e2e::target_is_windows())
    GTEST_SKIP() << "the shell's memory limit does not reach a program under Wine";
  if (e2e::programs_sanitized())
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
  TempDir t;
  // A large input of zero bytes without a line end, stored sparse.
  for (const char* name : {"list.txt", "report.html"}) {
    const int fd = open((t / name).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 1LL << 30), 0);
    close(fd);
  }
  RunOptions o;
  o.shell_prefix = "ulimit -v 262144; ";  // 256 MiB of address space
  const struct {
    const char* what;
    std::string exe;
    const char* input;
    const char* output;
  } cases[] = {
      {"colsift", kColsift, "list.txt", "list_tmp.txt"},
      {"repsift", kRepsift, "report.html", "report_tmp.html"},
  };
  for (const auto& c : cases) {
    const RunResult r = e2e::run(c.exe, {t / c.input, "Author:"}, o);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    EXPECT_EQ(r.err, "\nNot enough memory for a line of input file " + (t / c.input) + "\n")
        << c.what;
    EXPECT_FALSE(file_exists(t / c.output)) << c.what << ": no partial output is left";
  }
}

// Interrupts that keep coming while a sift run is ending never leave its
// unfinished output behind under the normal name.
TEST(Evidence, SiftRunInterruptedAgainAndAgainRemovesItsOutput) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "a POSIX signal sent to Wine is not a console Ctrl-C";
  TempDir t;
  std::string list = "Name\tSize\tMetadata\n";
  std::string report;
  while (list.size() < (48u << 20)) list += "report.doc\t1\tAuthor: Ann; Title: Plans\n";
  while (report.size() < (48u << 20)) report += kReport;
  write_file(t / "list.txt", list);
  write_file(t / "report.html", report);
  const struct {
    const char* what;
    std::string exe;
    const char* input;
    const char* output;
  } cases[] = {
      {"colsift", kColsift, "list.txt", "list_tmp.txt"},
      {"repsift", kRepsift, "report.html", "report_tmp.html"},
  };
  for (const auto& c : cases) {
    const std::string script =
        "cd " + quoted(t.path()) + " && { " + quoted(c.exe) + " " + c.input +
        " Author: </dev/null >out 2>err & pid=$!; i=0; while [ ! -s " + c.output +
        " ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; kill -INT $pid; i=0; " +
        "while [ $i -lt 500 ]; do kill -TERM $pid 2>/dev/null; kill -INT $pid 2>/dev/null; " +
        "i=$((i+1)); done; wait $pid; echo $? >rc; }";
    ASSERT_EQ(shell(script), 0) << c.what;
    EXPECT_EQ(read_file(t / "rc"), "1\n") << c.what;
    EXPECT_EQ(read_file(t / "err"), "\nInterrupted\n") << c.what;
    const std::string out = read_file(t / "out");
    const std::string removed = "\nIncomplete output file " + (t / c.output) + " removed";
    ASSERT_GE(out.size(), removed.size()) << c.what << ": " << out;
    EXPECT_EQ(out.substr(out.size() - removed.size()), removed) << c.what;
    EXPECT_FALSE(file_exists(t / c.output)) << c.what << ": no cut output is left";
  }
}

TEST(Evidence, CopyNameOverTheFileSystemLimitIsNoSuccess) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "Windows paths stop at 260 characters before this";
  TempDir t;
  const std::string name = std::string(251, 'n') + ".htm";  // 255 bytes, the copy 259
  write_file(t / name, "<b>x</b>");
  write_file(t / "ok.htm", "<b>ok</b>");
  const RunResult r = e2e::run(kStriptag, {"-f", "*.htm", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 8);
  EXPECT_EQ(r.out, "\nCan't open output file " + (t / (name + ".ttx")) + created(t / "ok.htm.ttx"));
  EXPECT_EQ(read_file(t / "ok.htm.ttx"), "ok");
}

// Rights that keep a file or folder from the program: every case is named
// on standard output, the rest is done, and the run cannot end as a success.
TEST(Evidence, WhatPermissionsWithholdIsNamedAndEndsTheRunNonZero) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "POSIX rights do not bind a program under Wine";
  std::string prefix, why;
  if (!e2e::unprivileged_prefix(&prefix, &why)) GTEST_SKIP() << why;
  const struct {
    const char* what;
    std::function<void(const TempDir&)> lock;
    int code;
    std::string out;  // with DIR for the tree
  } cases[] = {
      {"input without read right",
       [](const TempDir& t) { chmod((t / "d/a.htm").c_str(), 0); }, 10,
       "\nCan't open input file DIR/d/a.htm\ncreated:  DIR/d/b.htm.ttx"},
      {"folder without write right",
       [](const TempDir& t) { chmod((t / "d").c_str(), 0555); }, 8,
       "\nCan't open output file DIR/d/a.htm.ttx\nCan't open output file DIR/d/b.htm.ttx"},
      {"folder without any right",
       [](const TempDir& t) { chmod((t / "d").c_str(), 0); }, 10,
       "\nCan't read directory DIR/d/"},
      {"folder that can be listed but not searched",
       [](const TempDir& t) { chmod((t / "d").c_str(), 0444); }, 10,
       "\nCan't read directory DIR/d/"},
  };
  for (const auto& c : cases) {
    TempDir t;
    write_file(t / "d/a.htm", "<b>a</b>");
    write_file(t / "d/b.htm", "<b>b</b>");
    write_file(t / "top.htm", "<b>top</b>");
    chmod(t.path().c_str(), 0777);
    chmod((t / "d").c_str(), 0777);
    c.lock(t);
    RunOptions o;
    o.shell_prefix = prefix;
    const RunResult r = e2e::run(kStriptag, {"-r", "-f", "*.htm", "-p", t.path()}, o);
    EXPECT_EQ(r.exit_code, c.code) << c.what;
    EXPECT_EQ(r.out, std::regex_replace(c.out, std::regex("DIR"), t.path()) +
                         "\ncreated:  " + (t / "top.htm.ttx"))
        << c.what;
    EXPECT_EQ(read_file(t / "top.htm.ttx"), "top") << c.what;
  }
}

// Creates a chain of `depth` directories named "d" below `root`, through
// directory descriptors (the path soon exceeds what the system takes), with
// a file "f.htm" at the levels listed in `with_file`. Returns false when the
// chain cannot be made.
bool make_deep_tree(const std::string& root, int depth, const std::vector<int>& with_file) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  bool ok = fd >= 0;
  for (int level = 1; ok && level <= depth; ++level) {
    ok = mkdirat(fd, "d", 0755) == 0;
    const int next = ok ? openat(fd, "d", O_RDONLY | O_DIRECTORY) : -1;
    close(fd);
    fd = next;
    ok = ok && fd >= 0;
    for (int at : with_file) {
      if (ok && at == level) {
        const int f = openat(fd, "f.htm", O_WRONLY | O_CREAT, 0644);
        ok = f >= 0 && write(f, "<b>deep</b>", 11) == 11;
        if (f >= 0) close(f);
      }
    }
  }
  if (fd >= 0) close(fd);
  return ok;
}

// The copy "f.htm.ttx" at `level` of the chain, read through descriptors.
std::string read_deep_copy(const std::string& root, int level) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 0; fd >= 0 && i < level; ++i) {
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  if (fd < 0) return "";
  const int f = openat(fd, "f.htm.ttx", O_RDONLY);
  close(fd);
  if (f < 0) return "";
  char buf[64];
  const ssize_t n = read(f, buf, sizeof buf);
  close(f);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// Deeper than the system's path limit: nothing below it is lost without a
// word. Natively every level is walked; the Windows build, whose paths stop
// at 260 characters, names the first directory it cannot reach.
TEST(Evidence, DeepTreeIsWalkedWhole) {
  const int depth = e2e::target_is_windows() ? 200 : 5000;
  TempDir t;
  ASSERT_TRUE(make_deep_tree(t.path(), depth, {1, depth / 2, depth}));
  const RunResult r = e2e::run(kStriptag, {"-r", "-f", "*.htm", "-p", t.path()});
  if (e2e::target_is_windows() && r.exit_code != 0) {
    EXPECT_EQ(r.exit_code, 10);
    EXPECT_NE(r.out.find("\r\nCan't read directory "), std::string::npos) << r.out;
    EXPECT_EQ(read_deep_copy(t.path(), 1), "deep");
    return;
  }
  EXPECT_EQ(r.exit_code, 0) << r.out;
  for (int level : {1, depth / 2, depth}) EXPECT_EQ(read_deep_copy(t.path(), level), "deep") << level;
  EXPECT_NE(r.err.find(" " + std::to_string(depth) + " directories, 3 files"), std::string::npos)
      << r.err.substr(0, 200);
}

TEST(Evidence, ReadingAnInputLeavesItsAccessTime) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "access times are kept on Linux only";
  TempDir t;
  write_file(t / "a.htm", "<b>a</b>");
  write_file(t / "probe.txt", "p");
  // Times of two days ago: a read may then update the access time even
  // under relatime.
  const std::string touch = "touch -d '2 days ago' ";
  ASSERT_EQ(shell(touch + quoted(t / "a.htm") + " " + quoted(t / "probe.txt")), 0);
  struct stat before, probe;
  ASSERT_EQ(stat((t / "probe.txt").c_str(), &before), 0);
  ASSERT_EQ(shell("cat " + quoted(t / "probe.txt") + " >/dev/null"), 0);
  ASSERT_EQ(stat((t / "probe.txt").c_str(), &probe), 0);
  if (probe.st_atime == before.st_atime)
    GTEST_SKIP() << "this file system does not record reads in the access time";
  ASSERT_EQ(stat((t / "a.htm").c_str(), &before), 0);
  const RunResult r = e2e::run(kStriptag, {"-f", "*.htm", "-p", t.path()});
  ASSERT_EQ(r.exit_code, 0);
  struct stat after;
  ASSERT_EQ(stat((t / "a.htm").c_str(), &after), 0);
  if (after.st_atime != before.st_atime && geteuid() != 0 && after.st_uid != geteuid())
    GTEST_SKIP() << "the system keeps access times only for the file's owner";
  EXPECT_EQ(after.st_atime, before.st_atime);
}

}  // namespace
