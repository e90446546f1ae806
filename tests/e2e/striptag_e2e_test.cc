// End-to-end tests of STRIPTAG: the built program on real trees.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::created;
using e2e::fixed_elapsed;
using e2e::nl;
using e2e::read_file;
using e2e::run;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::target_path;
using e2e::TempDir;
using e2e::write_file;

// Path of the built program, supplied by the build as STRIPTAG_EXE; every test starts it through
// striptag() below.
const std::string kExe = STRIPTAG_EXE;

// Builds the closing totals block as the tests expect it after fixed_elapsed has replaced the real
// times with H, M and S. Only a count of exactly 1 gets "directory"; files are always plural.
// Bytes is passed as text so callers can supply grouped digits. For example, summary(3, 3) gives
// "\n  3 directories, 3 files, 0 bytes: " followed by the Elapsed line, all passed through nl.
std::string summary(int dirs, int files, const std::string& bytes = "0") {
  return nl("\n  " + std::to_string(dirs) + (dirs == 1 ? " directory, " : " directories, ") +
            std::to_string(files) + " files, " + bytes +
            " bytes: \n  Elapsed:  H hrs. M mins. S secs.\n\n");
}

// A start directory as the walk shows it: with its trailing separator.
std::string walked(const TempDir& t) {
  // The walk prints each start directory with a separator after it, so the separator is chosen by
  // the target platform, not by the host running the tests.
  return target_path(t.path()) + (e2e::target_is_windows() ? "\\" : "/");
}

// Produces the sequence a console line uses to wipe its last n characters: back over them, blank
// them, then back again. For example, erase(3) is nine characters: three backspaces, three spaces,
// three backspaces.
std::string erase(size_t n) {
  return std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b');
}

// Forwards the arguments and options to run() for kExe; the default RunOptions gives a plain run.
RunResult striptag(const std::vector<std::string>& args, const RunOptions& o = RunOptions()) {
  return run(kExe, args, o);
}

TEST(StriptagRun, ConvertsEverySelectedFileBesideIt) {
  TempDir t;
  write_file(t / "page.htm", "<p>Hello</p>world<BR>x");
  RunResult r = striptag({"-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  // The <p>, </p> and <BR> tags each become CR LF and the tags themselves vanish. The text after
  // the last tag ends the copy without a line end.
  EXPECT_EQ(read_file(t / "page.htm.ttx"), "\r\nHello\r\nworld\r\nx");
  EXPECT_EQ(r.out, created(t / "page.htm.ttx"));
  EXPECT_EQ(fixed_elapsed(r.err), summary(1, 1));
  EXPECT_EQ(read_file(t / "page.htm"), "<p>Hello</p>world<BR>x") << "input unchanged";
}

// With both streams on one file or pipe (2>&1), the lines come in the
// order the program wrote them: the progress line of a directory (error
// stream) between the copies made in the one before and in it (standard
// output).
TEST(StriptagRun, SharedStreamsKeepTheOrderWritten) {
  TempDir t;
  write_file(t / "d1/a.htm", "a");
  write_file(t / "d2/b.htm", "b");
  RunOptions o;
  o.merge_streams = true;
  RunResult r = striptag({"-r", "-o", "stdout", "-p", t.path()}, o);
  EXPECT_EQ(r.exit_code, 0);
  const std::string sep = e2e::target_is_windows() ? "\\" : "/";
  // find() locates the two "created" lines. rfind() takes the last mention of d2 followed by its
  // separator and a space, so an earlier mention of d2 cannot stand in for the progress line.
  const size_t made_a = r.out.find(created(t / "d1/a.htm.ttx"));
  const size_t shows_d2 = r.out.rfind(target_path(t / "d2") + sep + " ");
  const size_t made_b = r.out.find(created(t / "d2/b.htm.ttx"));
  ASSERT_NE(made_a, std::string::npos) << r.out;
  ASSERT_NE(made_b, std::string::npos) << r.out;
  EXPECT_LT(made_a, shows_d2) << r.out;
  EXPECT_LT(shows_d2, made_b) << r.out;
}

TEST(StriptagRun, PlainArgumentNamesStartPathAndPattern) {
  TempDir t;
  write_file(t / "a.htm", "A");
  write_file(t / "b.txt", "B");
  // A lone argument is split into a start directory and a file pattern, so b.txt matches nothing
  // and gets no copy.
  RunResult r = striptag({t / "*.htm"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, created(t / "a.htm.ttx"));
  EXPECT_FALSE(e2e::file_exists(t / "b.txt.ttx"));
}

TEST(StriptagRun, RecursionWalksDeepestFirstAndCountsSubdirectories) {
  TempDir t;
  write_file(t / "top.htm", "T");
  write_file(t / "a/deep/f.htm", "F");
  write_file(t / "b/g.htm", "G");
  RunResult r = striptag({"-r", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  // With -r, the copies in subdirectories come before the copy in the start directory, and
  // a/deep's copy comes before b's.
  EXPECT_EQ(r.out, created(t / "a/deep/f.htm.ttx") + created(t / "b/g.htm.ttx") +
                       created(t / "top.htm.ttx"));
  EXPECT_EQ(fixed_elapsed(r.err), summary(3, 3));

  TempDir flat;
  write_file(flat / "top.htm", "T");
  write_file(flat / "a/f.htm", "F");
  // Without -r, the subdirectory a is neither walked nor counted, so only top.htm is converted.
  r = striptag({"-p", flat.path()});
  EXPECT_EQ(r.out, created(flat / "top.htm.ttx"));
  EXPECT_EQ(fixed_elapsed(r.err), summary(1, 1));
}

TEST(StriptagRun, NewCopiesAreNoInputOfTheSameRunButOfTheNext) {
  TempDir t;
  write_file(t / "page.htm", "P");
  RunResult first = striptag({"-p", t.path()});
  EXPECT_EQ(first.out, created(t / "page.htm.ttx"));
  // The second run takes page.htm.ttx from the first run as an input, so it makes two copies and
  // counts 2 files. The .ttx.ttx it makes is still no input of that same run, so no third level
  // appears.
  RunResult second = striptag({"-p", t.path()});
  EXPECT_EQ(second.out, created(t / "page.htm.ttx") + created(t / "page.htm.ttx.ttx"));
  EXPECT_EQ(fixed_elapsed(second.err), summary(1, 2));
  EXPECT_FALSE(e2e::file_exists(t / "page.htm.ttx.ttx.ttx"));
}

// Start paths that overlap walk a directory twice: the copies the first
// walk made there are still no inputs of the second, in either order.
TEST(StriptagRun, NewCopiesAreNoInputOfALaterStartPath) {
  TempDir t;
  write_file(t / "top.htm", "T");
  write_file(t / "sub/x.htm", "X");
  const std::string x = t / "sub/x.htm.ttx";
  const std::string top = t / "top.htm.ttx";
  // Walking t first makes x's copy (deepest first), then top's copy; the second start path walks
  // sub again and remakes x's copy without converting it.
  RunResult down = striptag({"-r", "-p", t.path(), t / "sub"});
  EXPECT_EQ(down.out, created(x) + created(top) + created(x));
  EXPECT_FALSE(e2e::file_exists(t / "sub/x.htm.ttx.ttx"));
  // The copies are removed so the reversed run meets no copies from an earlier run; those would be
  // inputs and would change the expected lines.
  std::filesystem::remove(x);
  std::filesystem::remove(top);
  RunResult up = striptag({"-r", "-p", t / "sub", t.path()});
  EXPECT_EQ(up.out, created(x) + created(x) + created(top));
  EXPECT_FALSE(e2e::file_exists(t / "sub/x.htm.ttx.ttx"));
  EXPECT_FALSE(e2e::file_exists(t / "top.htm.ttx.ttx"));
}

TEST(StriptagRun, FileMatchingTwoPatternsIsConvertedTwice) {
  TempDir t;
  write_file(t / "page.htm", "P");
  // page.htm matches both patterns and is converted once per pattern, rewriting the same copy. The
  // count is 2, and the copy made under *.htm is no input of *.*.
  RunResult r = striptag({"-f", "*.htm", "*.*", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, created(t / "page.htm.ttx") + created(t / "page.htm.ttx"));
  EXPECT_EQ(fixed_elapsed(r.err), summary(1, 2));
}

// One listing of each directory serves every pattern: the files of each
// pattern in turn, in name order, the subdirectories' before their
// parent's; a copy made by an earlier pattern is no input of a later one,
// a copy from an earlier run is; the counting pass sums the sizes of what
// each pattern selects.
TEST(StriptagRun, PatternsInTurnOverATree) {
  TempDir t;
  write_file(t / "b.htm", "BB");
  write_file(t / "a.htm", "A");
  write_file(t / "c.txt", "CCC");
  write_file(t / "old.txt.ttx", "OLDX");
  std::filesystem::create_directories(t / "sub/deeper");
  write_file(t / "sub/x.htm", "XXXXX");
  write_file(t / "sub/deeper/y.txt", "YYYYYY");
  // Traced per directory, deepest first. In sub/deeper, y matches *.txt and *.*. In sub, x matches
  // *.htm and *.*. In the root, *.txt gives c, *.htm gives a then b, and *.* gives a, b, c and
  // old.txt.ttx from the earlier run. That is 2+2+1+2+4 = 11 copies.
  RunResult r = striptag({"-r", "-o", "stdout", "-f", "*.txt", "*.htm", "*.*", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  const std::string y = t / "sub/deeper/y.txt.ttx";
  const std::string x = t / "sub/x.htm.ttx";
  EXPECT_EQ(fixed_elapsed(r.out),
            created(y) + created(y) + created(x) + created(x) + created(t / "c.txt.ttx") +
                created(t / "a.htm.ttx") + created(t / "b.htm.ttx") + created(t / "a.htm.ttx") +
                created(t / "b.htm.ttx") + created(t / "c.txt.ttx") +
                created(t / "old.txt.ttx.ttx") + summary(2, 11));
  // The counted bytes add up as y 6×2, x 5×2, c 3, a+b 3 under *.htm, then 1+2+3+4 under *.*:
  // 12+10+3+3+10 = 38.
  EXPECT_NE(r.err.find(nl("\r     11 files to process,  38 bytes\n")), std::string::npos) << r.err;
  EXPECT_EQ(read_file(t / "old.txt.ttx.ttx"), "OLDX");
  EXPECT_FALSE(e2e::file_exists(t / "c.txt.ttx.ttx"));
}

// A later pattern sees the directory as the earlier ones left it: the copy
// made in place of a FIFO stood at that name before the run, so it is an
// input like any copy from an earlier run.
TEST(StriptagRun, LaterPatternSeesTheCopyMadeInPlaceOfAFifo) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "FIFOs are POSIX things";
  TempDir t;
  write_file(t / "c.txt", "<b>C</b>");
  // mkfifo returns 0 on success; the FIFO occupies the name the copy of c.txt will take.
  ASSERT_EQ(mkfifo((t / "c.txt.ttx").c_str(), 0600), 0);
  RunResult r = striptag({"-f", "*.txt", "*.*", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  // Under *.txt, c.txt gives a copy in place of the FIFO. Under *.*, c.txt is converted again, and
  // c.txt.ttx, a name present before the run, is converted too, giving c.txt.ttx.ttx.
  EXPECT_EQ(r.out, created(t / "c.txt.ttx") +
                       created(t / "c.txt.ttx") + created(t / "c.txt.ttx.ttx"));
  // The <b> tags of the copy are stripped again, leaving only C.
  EXPECT_EQ(read_file(t / "c.txt.ttx.ttx"), "C");
}

TEST(StriptagRun, ExclusionsSkipNamesInAnyCase) {
  TempDir t;
  for (const char* name : {"old.bak", "Old.Bak", "OLDER.BAK", "keep.htm"}) write_file(t / name, "x");
  // The one pattern *.bak excludes all three spellings; only keep.htm is converted under the
  // default selection.
  RunResult r = striptag({"-x", "*.bak", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, created(t / "keep.htm.ttx"));
}

TEST(StriptagRun, WideTextWithByteOrderMarkConvertsLikeSingleBytes) {
  TempDir t;
  const std::string html = "<html><b>Caf</b> price&nbsp;3<br>end</html>";
  // The FF FE mark followed by each ASCII byte plus a zero byte is the UTF-16LE form of the same
  // HTML.
  std::string wide = "\xFF\xFE";
  for (char c : html) wide += std::string(1, c) + '\0';
  write_file(t / "narrow.htm", html);
  write_file(t / "wide.htm", wide);
  RunResult r = striptag({"-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(t / "wide.htm.ttx"), read_file(t / "narrow.htm.ttx"));
  // <b>, </b>, <html> and </html> vanish, &nbsp; is dropped with nothing in its place, and <br>
  // becomes CR LF.
  EXPECT_EQ(read_file(t / "narrow.htm.ttx"), "Caf price3\r\nend");
}

TEST(StriptagRun, OutputThatCannotBeCreatedIsReportedAndSkipped) {
  TempDir t;
  write_file(t / "a.htm", "A");
  // Writing a file inside b.htm.ttx makes that name a directory, so the copy of b.htm cannot be
  // opened.
  write_file(t / "b.htm.ttx/keep", "a directory in the way of the copy");
  write_file(t / "b.htm", "B");
  RunResult r = striptag({"-f", "*.htm", "-p", t.path()});
  // The run goes on to its summary but ends with code 8 and the WRITE_ERROR reason on the error
  // stream.
  EXPECT_EQ(r.exit_code, 8) << "a selected file got no copy";
  EXPECT_EQ(r.out, created(t / "a.htm.ttx") + nl("\nCan't open output file ") +
                       target_path(t / "b.htm.ttx"));
  EXPECT_EQ(fixed_elapsed(r.err),
            nl("\nAbnormal termination. Reason: WRITE_ERROR\n\n") + summary(1, 1));
}

TEST(StriptagRun, FailedWriteIsReportedAndEndsWithWriteError) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "file size limits of the shell do not reach Wine";
  TempDir t;
  std::string big;
  while (big.size() < 200000) big += "word ";
  write_file(t / "a.htm", big);
  write_file(t / "b.htm", "small");
  RunOptions o;
  // The limit's signal is left at its default, which would end the process.
  o.shell_prefix = "ulimit -f 64; ";  // 32 KiB or 64 KiB per file
  RunResult r = striptag({"-f", "*.htm", "-p", t.path()}, o);
  EXPECT_EQ(r.exit_code, 8);
  // The "created" line comes before the failure. The partial copy is removed, and b.htm is still
  // converted afterwards.
  EXPECT_EQ(r.out, created(t / "a.htm.ttx") + "\nCan't write output file " + (t / "a.htm.ttx") +
                       "\nIncomplete output file " + (t / "a.htm.ttx") + " removed" +
                       created(t / "b.htm.ttx"));
  EXPECT_FALSE(e2e::file_exists(t / "a.htm.ttx")) << "no truncated copy is left";
  EXPECT_EQ(read_file(t / "b.htm.ttx"), "small");
  EXPECT_EQ(fixed_elapsed(r.err),
            nl("\nAbnormal termination. Reason: WRITE_ERROR\n\n") + summary(1, 2));
}

// A copy made again over a longer one of an earlier run holds the new text
// and nothing of the old, whatever the size of the input: no text, one
// block, several blocks, several blocks that give no text.
TEST(StriptagRun, CopyMadeAgainHoldsNothingOfTheOldCopy) {
  std::string words;
  while (words.size() < 200000) words += "word ";
  std::string tags;
  while (tags.size() < 160000) tags += "<em>";  // (no tag cut by a block edge)
  struct Case {
    const char* name;
    std::string input;
    std::string text;
  };
  // Each input is paired with the exact text its copy must hold; an empty input must leave an
  // empty copy.
  const Case cases[] = {{"empty.htm", "", ""},
                        {"one.htm", "<p>one</p>", "\r\none\r\n"},
                        {"several.htm", words, words},
                        {"no-text.htm", tags, ""}};
  TempDir t;
  for (const Case& c : cases) {
    write_file(t / c.name, c.input);
    // A 300,000-byte copy is larger than any new copy, so any byte of it left behind would show in
    // the comparison.
    write_file(t / (std::string(c.name) + ".ttx"), std::string(300000, 'Z'));
  }
  RunResult r = striptag({"-f", "*.htm", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0) << r.out;
  for (const Case& c : cases)
    EXPECT_EQ(read_file(t / (std::string(c.name) + ".ttx")), c.text) << c.name;
}

TEST(StriptagRun, InterruptSignalEndsTheRunBetweenBlocksAsUserAborted) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "a POSIX signal sent to Wine is not a console Ctrl-C";
  std::string big;
  while (big.size() < (48u << 20)) big += "<p>hello world &nbsp; again</p>\n";
  // INT and TERM are both expected to end the run the same way: exit 1 and reason USER_ABORTED.
  for (const char* sig : {"INT", "TERM"}) {
    TempDir t;
    write_file(t / "big.htm", big);
    write_file(t / "small.htm", "s");
    // Interrupt as soon as the first block of the copy is on disk. (One
    // file at a time: small.htm is never begun;
    // Jobs.InterruptLeavesNoUnnamedIncompleteCopy shows a parallel run.)
    const std::string script =
        "cd '" + t.path() + "' && { '" + kExe + "' --jobs=1 -f '*.htm' -p . </dev/null >out 2>err & " +
        "pid=$!; i=0; while [ ! -s big.htm.ttx ] && [ $i -lt 1000 ]; do sleep 0.01; " +
        "i=$((i+1)); done; kill -" + sig + " $pid; wait $pid; echo $? >rc; }";
    // The waiting loop polls every 0.01 s, up to 1000 times, until the copy is non-empty, then
    // signals the program. The program's exit code from wait is saved in rc; system() itself
    // reports only the script's final echo.
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read_file(t / "rc"), "1\n") << sig;
    EXPECT_EQ(read_file(t / "out"), created(t / "big.htm.ttx") + "\nIncomplete output file " +
                                        (t / "big.htm.ttx") + " removed")
        << sig;
    EXPECT_FALSE(e2e::file_exists(t / "big.htm.ttx")) << sig << ": no truncated copy is left";
    EXPECT_FALSE(e2e::file_exists(t / "small.htm.ttx")) << sig << ": no file after the interrupt";
    EXPECT_EQ(read_file(t / "big.htm").size(), big.size()) << sig;
    EXPECT_EQ(fixed_elapsed(read_file(t / "err")),
              "\nAbnormal termination. Reason: USER_ABORTED\n\n" + summary(1, 1))
        << sig;
  }
}

TEST(StriptagRun, MissingStartDirectoryIsNoError) {
  TempDir t;
  // A start directory that does not exist yields no copies, exit 0, and a summary of zero
  // directories and zero files.
  RunResult r = striptag({"-p", t / "not-there"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(fixed_elapsed(r.err), summary(0, 0));
}

TEST(StriptagRun, OutputSettingAddsCountingPassProgressAndListSummary) {
  TempDir t;
  write_file(t / "page.htm", std::string(1234, 'x'));
  const std::string dir = walked(t);
  RunResult r = striptag({"-o", "stdout", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(fixed_elapsed(r.out), created(t / "page.htm.ttx") + summary(1, 1));
  const std::string count = "      0 ";
  // In the counting pass, the directory and its trailing space are shown, then erased, and the
  // total is printed with grouped digits (1,234). The conversion pass then shows a 7-wide file
  // count, a space and the directory, and erases both.
  EXPECT_EQ(fixed_elapsed(r.err), nl("\nCounting files: ") + dir + " " + erase(dir.size() + 1) +
                                      nl("\r      1 files to process,  1,234 bytes\n") + count +
                                      dir + " " + erase(dir.size() + 1) + erase(count.size()) +
                                      summary(1, 1));
}

TEST(StriptagRun, AutoWidthTakesLongestPathPlusTwo) {
  TempDir t;
  std::string text;
  while (text.size() < 300) text += "abcdefghij";
  write_file(t / "p.htm", text);
  const std::string dir = walked(t);
  // The walked directory plus "p.htm" (5 characters) is the longest path. For example, a
  // 20-character directory gives 25, and -M installs a width of 27.
  const int longest = static_cast<int>(dir.size() + 5);
  RunResult r = striptag({"-M", "-o", "stdout", "-v", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find(nl("\r  Maximum path length found is " + std::to_string(longest) +
                          ", -w " + std::to_string(longest + 2) + " installed\n")),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, created(t / "p.htm.ttx") + nl("\n AUTOWIDTH -Mw= ") + std::to_string(longest + 2));
  const std::string ttx = read_file(t / "p.htm.ttx");
  ASSERT_GT(ttx.size(), static_cast<size_t>(longest + 2));
  // The copy's first line break falls exactly at the installed width; with a width of 27, CR LF
  // sits at offsets 27 and 28.
  EXPECT_EQ(ttx.substr(static_cast<size_t>(longest + 2), 2), "\r\n") << ttx;
}

TEST(StriptagRun, IllegalOptionEndsWithReasonFive) {
  TempDir t;
  RunResult r = striptag({"-k"}, RunOptions{t.path(), "", {}, ""});
  // The unknown option k is named on standard output. The error stream carries reason 5's text and
  // an all-zero summary.
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.out, nl("\nIllegal option k\n"));
  EXPECT_EQ(fixed_elapsed(r.err),
            nl("\nAbnormal termination. Reason: ILLEGAL or INCOMPLETE OPTION\n\n") + summary(0, 0));
}

TEST(StriptagRun, HelpRequestsShowUsageAndEndWithFive) {
  // No arguments, -? and /? all print the usage starting with the STRIPTAG line on standard output
  // and end with 5.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"-?"},
        std::vector<std::string>{"/?"}}) {
    RunResult r = striptag(args);
    EXPECT_EQ(r.exit_code, 5);
    EXPECT_EQ(r.out.rfind(nl("\nSTRIPTAG  -[options] [--noxml]\n"), 0), 0u) << r.out;
    EXPECT_NE(r.out.find(nl("--noxml   or  --xml.\n")), std::string::npos);
    EXPECT_NE(r.err.find("STRIPTAG"), std::string::npos) << "banner on the error stream";
  }
}

TEST(StriptagRun, BaseUsageStopsAtThePagerWhenInputEnds) {
  // With -r before -?, the usage and its pager prompt go to the error stream instead. With input
  // at its end, the run stops at the prompt with 5 and prints no summary.
  RunResult r = striptag({"-r", "-?"});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_NE(r.err.find("-p + path(s):  additional paths to search"), std::string::npos);
  EXPECT_NE(r.err.find("RETURN TO CONTINUE, ^C or x==exit"), std::string::npos);
  EXPECT_EQ(r.err.find("Abnormal termination"), std::string::npos) << "no run summary";
}

}  // namespace
