// End-to-end tests of what every program answers to "--help" and
// "--version", and of the banner's frame in the console's character set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::list_dir;
using e2e::nl;
using e2e::run;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::TempDir;
using e2e::write_file;

struct Program {
  std::string name;
  std::string exe;
  std::vector<std::string> help;  // the program's own way to ask for help
  int help_code;
};

std::vector<Program> programs() {
  std::vector<Program> list = {{"STRIPTAG", STRIPTAG_EXE, {"-?"}, 5}};
#ifdef COLSIFT_EXE
  list.push_back({"colsift", COLSIFT_EXE, {"?"}, 1});
#endif
#ifdef REPSIFT_EXE
  list.push_back({"repsift", REPSIFT_EXE, {"?"}, 1});
#endif
  return list;
}

// A directory where a run that went ahead would leave traces: pages to
// convert, an INI file naming a memo file, an accounting file in the
// environment.
class AskingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir_ / "page.htm", "<p>text</p>");
    write_file(dir_ / "list.txt", "Name\tMetadata\nx\tAuthor: A\n");
    write_file(dir_ / "STRIPTAG.ini", "MEMO=memo.txt\nRECURSE=ON\n");
    before_ = list_dir(dir_.path());
  }

  RunResult ask(const Program& p, const std::vector<std::string>& args) {
    RunOptions o;
    o.cwd = dir_.path();
    o.env = {{"ACCT", "acct.log"}};
    return run(p.exe, args, o);
  }

  TempDir dir_;
  std::vector<std::string> before_;
};

TEST_F(AskingTest, VersionIsOneLineAndWritesNothing) {
  for (const Program& p : programs()) {
    const RunResult r = ask(p, {"--version"});
    EXPECT_EQ(r.exit_code, 0) << p.name;
    EXPECT_EQ(r.out, nl(p.name + " " + SUITE_VERSION + "\n")) << p.name;
    EXPECT_EQ(r.err, "") << p.name;
    EXPECT_EQ(list_dir(dir_.path()), before_) << p.name;
  }
}

TEST_F(AskingTest, HelpShowsTheHelpPagesAndWritesNothing) {
  for (const Program& p : programs()) {
    const RunResult own = ask(p, p.help);
    ASSERT_EQ(own.exit_code, p.help_code) << p.name;
    ASSERT_FALSE(own.out.empty()) << p.name;
    std::vector<std::vector<std::string>> asks = {{"--help"}};
    // STRIPTAG takes "--help" anywhere on the line; the sift programs as
    // the first item, whatever follows.
    if (p.name == "STRIPTAG")
      asks.push_back({"-r", "-f", "*.htm", "--help"});
    else
      asks.push_back({"--help", "list.txt", "Author:"});
    for (const auto& args : asks) {
      const RunResult r = ask(p, args);
      EXPECT_EQ(r.exit_code, p.help_code) << p.name << " " << args.front();
      EXPECT_EQ(r.out, own.out) << p.name << " " << args.front();
      EXPECT_EQ(r.err, own.err) << p.name << " " << args.front();
      EXPECT_EQ(list_dir(dir_.path()), before_) << p.name << " " << args.front();
    }
  }
}

// Only the exact arguments are answered early; every other "--" name goes
// through STRIPTAG's long-option table, and the run goes ahead.
TEST_F(AskingTest, OtherLongNamesAreNoHelpOrVersion) {
  const Program striptag = programs().front();
  for (const char* arg : {"--ver", "--verbose", "--versions", "--HELP", "--help=yes"}) {
    const RunResult r = ask(striptag, {"-.ini", arg, "-f", "page.htm"});
    EXPECT_EQ(r.exit_code, 0) << arg;
    EXPECT_EQ(r.out.find("STRIPTAG " SUITE_VERSION), std::string::npos) << arg;
    EXPECT_TRUE(e2e::file_exists(dir_ / "page.htm.ttx")) << arg;
    std::remove((dir_ / "page.htm.ttx").c_str());
  }
}

// The frame of the banner: code page 437 bytes for a Windows console; on
// Linux box-drawing characters in a UTF-8 locale and ASCII otherwise.
TEST(Banner, FrameInTheConsolesCharacterSet) {
  const std::string top_utf8 = "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x90";
  const std::string top_ascii = "+" + std::string(74, '=') + "+";
  struct Case {
    const char* locale;
    std::string top;
    bool ascii_only;
  };
  std::vector<Case> cases;
  if (e2e::target_is_windows()) {
    cases = {{"C", "\xC9\xCD\xCD", false}, {"C.UTF-8", "\xC9\xCD\xCD", false}};
  } else {
    cases = {{"C", top_ascii, true}, {"POSIX", top_ascii, true}, {"C.UTF-8", top_utf8, false}};
  }
  TempDir dir;
  for (const Case& c : cases) {
    RunOptions o;
    o.cwd = dir.path();
    o.env = {{"LC_ALL", c.locale}, {"LANG", c.locale}};
    const RunResult r = run(STRIPTAG_EXE, {"-?"}, o);
    EXPECT_EQ(r.exit_code, 5) << c.locale;
    EXPECT_NE(r.err.find(c.top), std::string::npos) << c.locale;
    if (c.ascii_only) {
      for (char ch : r.err)
        ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << c.locale << ": a byte outside ASCII";
    }
  }
}

}  // namespace
