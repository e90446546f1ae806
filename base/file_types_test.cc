/*
 * Tests the name-list code. A table of wildcard_match cases covers stars, '?', sets, ranges,
 * quoting and malformed patterns, and a long many-star case must end quickly. Further tests cover
 * is_excluded with and without case folding, the order and duplicate rules of add_file_spec, and
 * load_file_specs reading list files written into a temporary directory per test. The settings and
 * option_values globals are reset before each list test. A run end is observed as a thrown
 * RunEnded that carries the reason, and printed messages are captured from stdout for comparison.
 */
#include "base/file_types.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/settings.h"
#include "tests/test_hooks.h"

namespace {

struct MatchCase {
  const char* pattern;
  const char* text;
  int expected;  // 0 match, 1 no match
};

TEST(WildcardMatchTest, FollowsShellPatternRules) {
  // Expected 0 means a match and 1 no match; the text is compared byte for byte, without case
  // folding.
  const MatchCase cases[] = {
      {"A*", "A", 0},
      {"A*", "ABC.HTM", 0},
      {"A*", "BA.HTM", 1},
      {"?", "X", 0},
      {"?", "XY", 1},
      {"?", "", 1},
      {"*.HTM?", "X.HTM", 1},
      {"*.HTM?", "X.HTML", 0},
      {"*.BAK", "OLD.BAK", 0},
      {"*.BAK", "OLD.BAKX", 1},
      {"*", "", 0},
      {"**", "ANY", 0},
      {"*?", "", 1},
      {"*?*?", "A", 1},
      {"*?*?", "AB", 0},
      {"[!A]*", "BOOK", 0},
      {"[!A]*", "APPLE", 1},
      {"[^A]*", "APPLE", 1},
      {"[A-C]*", "BETA", 0},
      {"[A-C]*", "DELTA", 1},
      {"[]X]", "]", 0},
      {"[]X]", "X", 0},
      {"[]X]", "Y", 1},
      {"[A-]", "-", 0},
      {"[A-]", "B", 1},
      {"[\\]]", "]", 0},
      {"[A\\-C]", "B", 1},
      {"[A\\-C]", "-", 0},
      {"\\*.HTM", "*.HTM", 0},
      {"\\*.HTM", "X.HTM", 1},
      {"[AB", "A", 1},
      {"[AB", "[AB", 1},
      {"*[AB", "X[AB", 1},
      {"AB\\", "AB\\", 1},
      {"A/B", "A/B", 0},
      {"*", ".HIDDEN", 0},
      {"*B", "A/B", 0},
      {"a*", "A", 1},
      {"*A*B*C", "XAYBZC", 0},
      {"*A*B*C", "XAYCZB", 1},
      {"*.*", "NODOT", 1},
      {"*[0-9]", "FILE7", 0},
      {"*[0-9]", "FILE", 1},
      {"*\\?", "WHY?", 0},
      {"*\\?", "WHY", 1},
  };
  // Some rows need a closer look. In "[]X]" the first member is taken before a closing ']' is
  // sought, so ']' is a member. In "[A\\-C]" the quoted '-' is a member rather than a range, so
  // 'B' fails. An open set "[AB" or a trailing backslash fails even against identical text. "*?"
  // needs at least one character.
  for (const MatchCase& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.text), c.expected)
        << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
  }
}

TEST(WildcardMatchTest, ManyStarsOnLongNameFinishQuickly) {
  std::string pattern;
  // 30 stars each followed by 'A', then "*B", against 255 A's with no B: the match must fail.
  for (int i = 0; i < 30; ++i) pattern += "*A";
  pattern += "*B";
  std::string text(255, 'A');
  // Retrying only the last star keeps this near linear; trying every way of splitting the text
  // among 31 stars would take combinatorially long.
  EXPECT_EQ(wildcard_match(pattern.c_str(), text.c_str()), 1);
}

class ListTest : public ::testing::Test {
 protected:
  // Both globals are reset so that lists and case mode left by earlier tests do not leak in.
  void SetUp() override {
    settings = Settings{};
    option_values = OptionValues{};
  }
};

using IsExcludedTest = ListTest;

TEST_F(IsExcludedTest, IgnoresLetterCaseOfTheName) {
  // Names are upper-cased before matching, so the patterns are written in capitals; "[!A]*.TXT"
  // excludes b.txt but not a.txt.
  option_values.exclude_list = {"*.BAK", "[!A]*.TXT"};
  struct {
    const char* name;
    int expected;
  } cases[] = {
      {"OLD.BAK", 1}, {"old.bak", 1}, {"Old.Bak", 1}, {"old.bak.htm", 0},
      {"b.txt", 1},   {"a.txt", 0},   {"A.TXT", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(is_excluded(c.name), c.expected) << c.name;
}

TEST_F(IsExcludedTest, CaseSensitiveLeavesTheNameAlone) {
  settings.case_sensitive = 1;
  option_values.exclude_list = {"*.BAK"};
  EXPECT_EQ(is_excluded("OLD.BAK"), 1);
  // With case_sensitive set, the name keeps its case, so "old.bak" misses "*.BAK".
  EXPECT_EQ(is_excluded("old.bak"), 0);
}

TEST_F(IsExcludedTest, EmptyListExcludesNothing) { EXPECT_EQ(is_excluded("ANY.HTM"), 0); }

using AddFileSpecTest = ListTest;

TEST_F(AddFileSpecTest, KeepsOrderAndDropsExactDuplicatesOnly) {
  // Only exact byte duplicates are dropped; "*.HTM" differs from "*.htm" and is kept.
  add_file_spec("*.htm");
  add_file_spec("*.HTM");
  add_file_spec("*.htm");
  add_file_spec("report*.html");
  EXPECT_EQ(option_values.file_spec_list,
            (std::vector<std::string>{"*.htm", "*.HTM", "report*.html"}));
}

TEST_F(AddFileSpecTest, GrowsPastThreeHundredEntries) {
  // Adds 1000 distinct entries; add_file_spec itself puts no limit on the list.
  for (int i = 0; i < 1000; ++i) add_file_spec("*." + std::to_string(i));
  EXPECT_EQ(option_values.file_spec_list.size(), 1000u);
  EXPECT_EQ(option_values.file_spec_list.back(), "*.999");
}

class LoadFileSpecsTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // Each test gets its own directory, named by a hash of the test name, so tests do not share
    // list files.
    dir_ = std::filesystem::temp_directory_path() /
           ("file_types_test_" + std::to_string(std::hash<std::string>()(
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name())));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing in TearDown.
    std::filesystem::remove_all(dir_, ec);
  }
  std::string write(const std::string& bytes) {
    std::string path = (dir_ / "types.txt").string();
    // Binary mode writes the bytes unchanged, so "\r\n" reaches load_file_specs exactly as
    // written.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Runs load_file_specs; returns the run-end reason or -1, and the output.
  int load(const std::string& path, std::string* out) {
    // -1 stands for no run end.
    int reason = -1;
    ::testing::internal::CaptureStdout();
    try {
      load_file_specs(path);
    } catch (const RunEnded& e) {
      reason = e.reason;
    }
    *out = ::testing::internal::GetCapturedStdout();
    return reason;
  }
  std::filesystem::path dir_;
};

// A piece is measured with its line feed, so "*.c\n" has 4 characters and is taken, while "*c\n"
// has 3 and is dropped.
TEST_F(LoadFileSpecsTest, TakesLinesOfFourOrMoreCharactersTrimmed) {
  std::string out;
  std::string path = write(
      "*.c\n"           // 4 with the line feed: taken
      "*c\n"            // too short
      "\n"              // blank
      "*.htm   \n"      // trailing blanks go
      "*.txt\t \r\n"    // CR LF read as LF, blanks and tab go
      "ab\r\n"          // 3 characters once CR LF is LF: too short
      "*.c\n"           // duplicate
      "*.log");         // no final line end
  EXPECT_EQ(load(path, &out), -1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(option_values.file_spec_list,
            (std::vector<std::string>{"*.c", "*.htm", "*.txt", "*.log"}));
}

TEST_F(LoadFileSpecsTest, LastLineWithoutLineEndNeedsFourCharacters) {
  std::string out;
  // "*.h" has no line feed, so it has only 3 characters and is skipped.
  EXPECT_EQ(load(write("*.c\n*.h"), &out), -1);
  EXPECT_EQ(option_values.file_spec_list, (std::vector<std::string>{"*.c"}));
}

TEST_F(LoadFileSpecsTest, LongLineArrivesInPiecesOf259) {
  std::string out;
  // The line is longer than the 259-character piece, so it becomes two entries.
  std::string long_line(300, 'x');
  EXPECT_EQ(load(write(long_line + "\n"), &out), -1);
  // 259 characters, then the 41 left with their line feed.
  EXPECT_EQ(option_values.file_spec_list,
            (std::vector<std::string>{std::string(259, 'x'), std::string(41, 'x')}));
}

TEST_F(LoadFileSpecsTest, TakesTwoHundredNinetyNineLines) {
  std::string text;
  // 299 qualifying lines keep the count below kMaxFileTypeLines, and the short line adds nothing
  // to the count.
  for (int i = 0; i < 299; ++i) text += "*." + std::to_string(1000 + i) + "\n";
  text += "ab\n";  // short lines do not count
  std::string out;
  EXPECT_EQ(load(write(text), &out), -1);
  EXPECT_EQ(option_values.file_spec_list.size(), 299u);
}

TEST_F(LoadFileSpecsTest, ThreeHundredthLineEndsTheRun) {
  std::string text;
  // The 300th qualifying line reaches the limit: the run ends with reason 2 after 299 entries were
  // added, and the message names the path and the limit.
  for (int i = 0; i < 300; ++i) text += "*." + std::to_string(1000 + i) + "\n";
  std::string path = write(text);
  std::string out;
  EXPECT_EQ(load(path, &out), 2);
  EXPECT_EQ(out, "\nMaximum file types allowed for -F option in " + path + " is 300");
  EXPECT_EQ(option_values.file_spec_list.size(), 299u);
}

TEST_F(LoadFileSpecsTest, MissingFileEndsTheRun) {
  std::string path = (dir_ / "missing.txt").string();
  std::string out;
  EXPECT_EQ(load(path, &out), 2);
  EXPECT_EQ(out, "\nCan't open file extention file " + path);
}

TEST_F(LoadFileSpecsTest, DirectoryIsNotAListFile) {
  std::string out;
  // open_input gives no stream for a directory, so the same message and reason follow as for a
  // missing file.
  EXPECT_EQ(load(dir_.string(), &out), 2);
  EXPECT_EQ(out, "\nCan't open file extention file " + dir_.string());
}

}  // namespace
