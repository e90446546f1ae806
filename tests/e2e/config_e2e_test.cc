// End-to-end tests of STRIPTAG's configuration sources: the INI files, the
// environment, the long options, and XML removal chosen by them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::read_file;
using e2e::run;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;
using e2e::write_file;

// The program under test; STRIPTAG_EXE comes from the build.
const std::string kExe = STRIPTAG_EXE;
// The tests take this text on stderr as the start of the run summary, and its absence as a silent
// run.
const char kSummaryStart[] = "directory, ";
// Expected on stderr when an INI file has been read.
const char kIniProcessed[] = "INI FILE PROCESSED";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A case folder: `work` is the current directory of the run, `tree` the
// start path, with one page at the top and one a level down.
struct Case {
  // t holds both folders, and everything in it is removed when the Case goes.
  TempDir t;
  Case() {
    write_file(t / "tree/top.htm", "<b>top</b>");
    write_file(t / "tree/sub/low.htm", "<b>low</b>");
    // write_file creates the work directory along with this empty file, which exists only for
    // that.
    write_file(t / "work/.keep", "");
  }
  // "-p" and the tree are always appended last, and the run starts in work, so an INI file placed
  // in work is the one found there.
  RunResult striptag(std::vector<std::string> args, RunOptions o = RunOptions()) {
    args.push_back("-p");
    args.push_back(t / "tree");
    o.cwd = t / "work";
    return run(kExe, args, o);
  }
  // Outputs are named after the input plus ".ttx", so the lower page's output exists only if the
  // run went below the top.
  bool recursed() const { return e2e::file_exists(t / "tree/sub/low.htm.ttx"); }
  // Clears both outputs so that a second run in the same Case is judged on its own.
  void clean() {
    std::filesystem::remove(t / "tree/top.htm.ttx");
    std::filesystem::remove(t / "tree/sub/low.htm.ttx");
  }
};

TEST(StriptagConfig, OwnIniFileInTheCurrentDirectoryApplies) {
  Case c;
  // A comment line and an unrelated section heading in the program's own file do not keep
  // recurse=on, written in lower case, from applying.
  write_file(c.t / "work/STRIPTAG.ini", "; standing settings\r\n[ignored here]\r\nrecurse=on\r\n");
  RunResult r = c.striptag({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(c.recursed());
  EXPECT_TRUE(has(r.err, kIniProcessed)) << r.err;

  c.clean();
  // "-.ini" skips INI files altogether.
  r = c.striptag({"-.ini"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_FALSE(c.recursed()) << "-.ini reads no INI file";
  EXPECT_FALSE(has(r.err, kIniProcessed));
}

TEST(StriptagConfig, SharedIniFileAppliesTheProgramsSectionOnly) {
  Case c;
  // Only the program's own section applies. The SILENT=ON of either other section would hide the
  // summary if it were read.
  write_file(c.t / "work/VANTORIK.INI",
             "[FILEROLL]\nSILENT=ON\n[STRIPTAG]\nRECURSE=ON\n[COLSIFT]\nSILENT=ON\n");
  RunResult r = c.striptag({});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(c.recursed());
  EXPECT_TRUE(has(r.err, kSummaryStart)) << "other sections' SILENT=ON not applied";
  EXPECT_TRUE(has(r.err, kIniProcessed));
}

TEST(StriptagConfig, IniFileBesideTheProgramApplies) {
  Case c;
  // The program's directory is where the program file is, whatever the
  // current directory.
  const std::filesystem::path exe(kExe);
  // The executable is copied into bin. write_file first creates bin, and the copy then overwrites
  // that empty file.
  const std::string copy = c.t / ("bin/" + exe.filename().string());
  write_file(copy, "");
  std::filesystem::copy_file(exe, copy, std::filesystem::copy_options::overwrite_existing);
  // owner_all gives the copy the execute right it needs.
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  // The INI file takes the program's stem. The work directory holds none, so recursion can only
  // come from the file in bin.
  write_file(c.t / ("bin/" + exe.stem().string() + ".ini"), "RECURSE=ON\n");
  RunOptions o;
  o.cwd = c.t / "work";
  RunResult r = run(copy, {"-p", c.t / "tree"}, o);
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(c.recursed());
}

TEST(StriptagConfig, EnvironmentThenIniFileThenCommandLine) {
  Case c;
  RunOptions silent_env;
  silent_env.env = {{"SILENT", "on"}};

  // With INI files skipped, SILENT=on from the environment silences the run.
  RunResult r = c.striptag({"-.ini"}, silent_env);
  EXPECT_FALSE(has(r.err, kSummaryStart)) << "SILENT=on in the environment";

  write_file(c.t / "work/STRIPTAG.ini", "SILENT=OFF\nRECURSE=ON\n");
  r = c.striptag({}, silent_env);
  EXPECT_TRUE(has(r.err, kSummaryStart)) << "the INI file overrides the environment";
  EXPECT_TRUE(c.recursed());

  c.clean();
  // Command-line options apply after the INI file: the summary is absent here, and -r turns the
  // INI file's RECURSE=ON off.
  r = c.striptag({"-r", "--verbose=ON"}, silent_env);
  EXPECT_FALSE(has(r.err, kSummaryStart)) << "the command line overrides the INI file";
  EXPECT_FALSE(c.recursed()) << "-r toggles the INI file's RECURSE=ON off";
}

TEST(StriptagConfig, IniFileThatCannotBeOpenedIsReportedAndPassedOver) {
  Case c;
  // A file written inside it makes STRIPTAG.ini a directory, which cannot be opened as a file.
  write_file(c.t / "work/STRIPTAG.ini/not-a-file", "");
  RunOptions o;
  o.stdin_text = "\n";
  RunResult r = c.striptag({}, o);
  EXPECT_EQ(r.exit_code, 0);
  const std::string message = e2e::nl("\nCouldn't open .ini file\n");
  // The message comes first on stdout, and the run still goes on to write the top page's output.
  EXPECT_EQ(r.out.substr(0, message.size()), message);
  EXPECT_TRUE(e2e::file_exists(c.t / "tree/top.htm.ttx"));
}

TEST(StriptagConfig, LongOptionsReachTheRun) {
  Case c;
  // --recurse takes no value. The --FILE pattern does not match low.htm, so nothing below the top
  // is written.
  RunResult r = c.striptag({"--recurse", "--FILE=top.*"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_TRUE(e2e::file_exists(c.t / "tree/top.htm.ttx"));
  EXPECT_FALSE(c.recursed()) << "only the --FILE pattern is selected";

  r = c.striptag({"--recurse=On"});
  // A value given to a flag option is refused with exit 5.
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_TRUE(has(r.out, "\nIllegal option: recurse=On")) << r.out;

  r = c.striptag({"--Recurse", "-.ini"});
  EXPECT_EQ(r.exit_code, 0);
  // A long option whose case differs is reported as ignored, and the run goes on.
  EXPECT_TRUE(has(r.out, "minusminus option of \"--Recurse\" IGNORED")) << r.out;
}

TEST(StriptagConfig, XmlRemovalIsChosenByNoxml) {
  TempDir t;
  const std::string xml =
      "<?xml version=\"1.0\"?>\r\n<feed>\r\n<entry id=\"7\">caf\xc3\xa9 &amp;\ttea</entry>\r\n"
      "<p>Text</p></feed>";
  write_file(t / "feed.xml", xml);
  RunResult r = run(kExe, {"--noxml", "-.ini", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0);
  // The expected output keeps the text between tags, the attribute text, the tab and the UTF-8
  // bytes, with CR LF line ends.
  EXPECT_EQ(read_file(t / "feed.xml.ttx"),
            "\r\n version=\"1.0\"?\r\n id=\"7\"caf\xc3\xa9 &amp;\ttea\r\nText\r\n");
  EXPECT_EQ(read_file(t / "feed.xml"), xml) << "input unchanged";

  // The same file through HTML removal keeps neither the tab nor the é.
  r = run(kExe, {"-.ini", "-p", t.path(), "-f", "*.xml"});
  // "-f *.xml" selected the file without --noxml, so HTML removal ran on it.
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(t / "feed.xml.ttx").find('\t'), std::string::npos);
}

}  // namespace
