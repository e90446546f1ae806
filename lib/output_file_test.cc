// Tests of Generic7's file functions on real files in a temporary directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "lib/generic7.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "tests/test_hooks.h"

namespace {

namespace fs = std::filesystem;

// Binary mode reads back the bytes exactly, NULs and "\r\n" included; a file that cannot be opened
// reads as empty.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes when the function returns, so the file is complete before the code under test
// opens it.
void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A token for this run of the test binary, the same in its death-test
// children: where they re-run the test from the start (instead of forking),
// they find the parent's directory through it.
std::string run_token() {
  // The token is worked out once per process. A child started afresh inherits it through the
  // environment, and otherwise the first caller sets the variable for later children.
  static const std::string token = [] {
    std::string value;
    if (platform::get_env("G7_TEST_RUN_TOKEN", &value)) return value;
    value = std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    // The static string outlives the putenv call, since putenv may keep a pointer to it.
    static std::string assignment = "G7_TEST_RUN_TOKEN=" + value;
    putenv(&assignment[0]);
    return value;
  }();
  return token;
}

// GoogleTest's regular expressions are POSIX ones on Linux and its own
// simple ones on Windows, which know \d but no brackets.
const std::string kDigits = platform::kPathSep == '\\' ? "\\d+" : "[0-9]+";

// The Windows build asks for a file name with the common Open dialog, which
// no test can answer through standard input, least of all under Wine.
#define SKIP_WHERE_THE_DIALOG_ASKS()                                               \
  if (platform::kPathSep == '\\')                                                  \
  GTEST_SKIP() << "the Windows build asks through the Open dialog, which a test " \
                  "cannot answer under Wine"

class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The path is built from the run token and the test's name, so a parent and its death-test
    // children compute the same directory. Files a child writes can then be read by the parent
    // after it ends.
    dir_ = fs::temp_directory_path() /
           ("g7file_" + run_token() + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overloads keep teardown from throwing when the directory or the locked file
    // is gone. The locked file's permissions are restored first so that remove_all can delete it.
    std::error_code ec;
    fs::permissions(dir_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // In a death-test child: standard input becomes a file holding `text`.
  void feed_stdin(const std::string& text) const {
    std::string in = path("stdin.txt");
    write_file(in, text);
    // Exit code 99 is one that no test expects, so a failed redirect shows up as a failure.
    if (std::freopen(in.c_str(), "rb", stdin) == nullptr) std::_Exit(99);
  }

  fs::path dir_;
};

// ---- trim_file_at_eof_mark --------------------------------------------------

TEST_F(FileTest, TrimAtEofMark) {
  // 70,000 bytes is more than the 65,536-byte block the trim reads at a time, so these cases cross
  // into a second block.
  const std::string big(70000, 'a');  // beyond the first block of the scan
  const std::string zeros(70000, '\0');
  struct Case {
    const char* what;
    std::string before, after;
    int result;  // 0 ready, 1 no text file (left untouched)
  } cases[] = {
      {"short file keeps its mark", std::string("abc\x1A", 4), std::string("abc\x1A", 4), 0},
      {"9 bytes ending in Ctrl-Z", std::string("abcdefgh\x1A", 9),
       std::string("abcdefgh\x1A", 9), 0},
      {"exactly 10 bytes", std::string("abcdefghi\x1A", 10), "abcdefghi", 0},
      {"Ctrl-Z after three letters is text", std::string("abc\x1A" "defghijk", 12),
       std::string("abc\x1A" "defghijk", 12), 0},
      {"the run of marks and zeros at the end", std::string("abcdefghij\x1A\0\x1A\0\0", 15),
       "abcdefghij", 0},
      {"marks inside the text stay", std::string("ab\x1A\x1A" "cdefghij\x1A", 13),
       std::string("ab\x1A\x1A" "cdefghij", 12), 0},
      {"marks alone", std::string(12, '\x1A'), "", 0},
      {"mark at the start", std::string("\x1A" "0123456789", 11),
       std::string("\x1A" "0123456789", 11), 0},
      {"no mark", "0123456789ab\r\n", "0123456789ab\r\n", 0},
      {"Ctrl-Z in the second block", big + "\x1A" + "tail", big + "\x1A" + "tail", 0},
      {"a run across the blocks' border", big + zeros, big, 0},
      {"NUL after three letters", std::string("abc\0defghijkl", 13),
       std::string("abc\0defghijkl", 13), 1},
      {"NUL before a mark and text", std::string("ab\0cd\x1A" "efghijkl", 14),
       std::string("ab\0cd\x1A" "efghijkl", 14), 1},
      {"zeros, then text in the next block", zeros + "tail", zeros + "tail", 1},
      {"zeros alone", zeros, zeros, 1},
      {"a short file ending in NUL", std::string("abc\0", 4), std::string("abc\0", 4), 1},
  };
  // The same file is reused for each case, and write_file truncates it first. EXPECT_TRUE prints
  // only the description on failure, not the 70,000-byte contents.
  for (const Case& c : cases) {
    std::string file = path("acct.txt");
    write_file(file, c.before);
    EXPECT_EQ(trim_file_at_eof_mark(file.c_str()), c.result) << c.what;
    EXPECT_TRUE(read_file(file) == c.after) << c.what;
  }
}

TEST_F(FileTest, TrimCreatesMissingFile) {
  std::string file = path("new.txt");
  // A missing file is created, and since an empty file has nothing to cut, it stays at zero bytes.
  trim_file_at_eof_mark(file.c_str());
  ASSERT_TRUE(fs::exists(file));
  EXPECT_EQ(fs::file_size(file), 0u);
}

TEST_F(FileTest, TrimOfADirectoryEndsWithCodeOne) {
  std::string sub = path("sub");
  fs::create_directory(sub);
  // A directory cannot be opened as a record, so the function reports it and ends the process with
  // code 1.
  EXPECT_EXIT(trim_file_at_eof_mark(sub.c_str()), testing::ExitedWithCode(1),
              "\ngeneric7\\.cc\n" + kDigits + "\nerror opening .*sub\n");
}

TEST_F(FileTest, TrimNeverTruncatesAFileItCannotOpen) {
  std::string file = path("locked");
  write_file(file, "keep me");
  fs::permissions(file, fs::perms::none);
  // A user for whom the permissions do not hold, such as root, could open the file anyway, so the
  // test is skipped for such a user.
  if (std::FILE* probe = std::fopen(file.c_str(), "r+b")) {
    std::fclose(probe);
    GTEST_SKIP() << "file permissions are not enforced for this user";
  }
  EXPECT_EXIT(trim_file_at_eof_mark(file.c_str()), testing::ExitedWithCode(1), "error opening");
  // The permissions are restored so the parent can read the file and check that the failed open
  // did not truncate it.
  fs::permissions(file, fs::perms::owner_all);
  EXPECT_EQ(read_file(file), "keep me");
}

// ---- open_output_file with a name from the caller ----------------------------

TEST_F(FileTest, CallerNameIsOpenedWithoutPrompt) {
  struct Case {
    const char* what;
    bool exists;
    int append;
    // Appending to an existing file seeks to its end, here offset 3. A missing file is made new,
    // so it starts at 0.
    long position;  // right after opening
    const char* after;
  } cases[] = {
      {"existing, overwrite: truncated", true, 0, 0, "new"},
      {"existing, append: extended at its end", true, 1, 3, "oldnew"},
      {"missing, overwrite: created", false, 0, 0, "new"},
      {"missing, append: created", false, 1, 0, "new"},
  };
  for (const Case& c : cases) {
    std::string file = path("out.txt");
    fs::remove(file);
    if (c.exists) write_file(file, "old");
    testing::internal::CaptureStderr();
    // A name given by the caller skips the dialog, the existence test and the prompt, so stderr
    // stays empty.
    std::FILE* f = open_output_file(file.c_str(), c.append);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(f, nullptr) << c.what;
    EXPECT_EQ(std::ftell(f), c.position) << c.what;
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(read_file(file), c.after) << c.what;
    EXPECT_EQ(err, "") << c.what;  // no prompt, no message
  }
}

TEST_F(FileTest, AppendFileCanBeReadBack) {
  std::string file = path("log.txt");
  write_file(file, "line1\n");
  std::FILE* f = open_output_file(file.c_str(), 1);
  ASSERT_NE(f, nullptr);
  std::fputs("line2\n", f);
  // The file was opened for update, so it can be read back. The rewind is the positioning call
  // that C requires between writing and reading.
  std::rewind(f);
  char buf[16] = {};
  ASSERT_NE(std::fgets(buf, sizeof buf, f), nullptr);
  EXPECT_STREQ(buf, "line1\n");
  std::fclose(f);
}

// ---- open_output_file through the dialog -------------------------------------
// These run in a child process whose standard input is a file: the dialog
// reads its line from it, the prompt its key.

// Exit codes of the children: 0 success, 10 + reason for fatal_exit.
#define RUN_CHILD(body)                          \
  do {                                           \
    try {                                        \
      body;                                      \
    } catch (const FatalExit& e) {               \
      std::_Exit(10 + e.reason);                 \
    }                                            \
    std::_Exit(0);                               \
  } while (0)

TEST_F(FileTest, MissingNameAsksForOne) {
  SKIP_WHERE_THE_DIALOG_ASKS();
  std::string file = path("chosen.txt");
  // A null pointer, an empty name and a name starting with '-' all count as no name, so each case
  // reads its name from the child's standard input.
  for (const char* given : {static_cast<const char*>(nullptr), "", "-o"}) {
    fs::remove(file);
    EXPECT_EXIT(RUN_CHILD({
                  feed_stdin(file + "\n");
                  std::FILE* f = open_output_file(given, 0);
                  std::fputs("data", f);
                  std::fclose(f);
                }),
                testing::ExitedWithCode(0), "Output File Selection")
        << (given ? given : "(null)");
    // The parent reads the file after the child has ended, through the directory they share.
    EXPECT_EQ(read_file(file), "data");
  }
}

TEST_F(FileTest, ExistsPromptKeys) {
  SKIP_WHERE_THE_DIALOG_ASKS();
  struct Case {
    char key;
    int exit_code;
    const char* after;
  } cases[] = {
      {'Y', 0, "new"},     {'o', 0, "new"},     {'A', 0, "oldnew"}, {'a', 0, "oldnew"},
      {'x', 0, "new"},     {'Q', 13, "old"},    {'n', 13, "old"},
  };
  std::string file = path("exists.txt");
  for (const Case& c : cases) {
    write_file(file, "old");
    EXPECT_EXIT(RUN_CHILD({
                  feed_stdin(file + "\n" + c.key);
                  std::FILE* f = open_output_file(nullptr, 0);
                  std::fputs("new", f);
                  std::fclose(f);
                }),
                testing::ExitedWithCode(c.exit_code),
                "aleady exists\nDo you wish to overwrite Y\nDo you wish to abort     Q\n"
                "Do you wish to append    A\nEnter a Y, Q, or A \n\n")
        << "key " << c.key;
    EXPECT_EQ(read_file(file), c.after) << "key " << c.key;
  }
}

TEST_F(FileTest, ExistsPromptAtEndOfInputOverwrites) {
  SKIP_WHERE_THE_DIALOG_ASKS();
  std::string file = path("exists.txt");
  write_file(file, "old");
  EXPECT_EXIT(RUN_CHILD({
                feed_stdin(file + "\n");
                std::FILE* f = open_output_file(nullptr, 0);
                std::fputs("new", f);
                std::fclose(f);
              }),
              testing::ExitedWithCode(0), "Enter a Y, Q, or A ");
  EXPECT_EQ(read_file(file), "new");
}

TEST_F(FileTest, FailedOpenOffersANewChoice) {
  SKIP_WHERE_THE_DIALOG_ASKS();
  std::string bad = path("nodir") + "/x.txt";
  std::string good = path("good.txt");
  EXPECT_EXIT(RUN_CHILD({
                feed_stdin("\n" + good + "\n");
                std::FILE* f = open_output_file(bad.c_str(), 0);
                std::fputs("data", f);
                std::fclose(f);
              }),
              testing::ExitedWithCode(0),
              "\ngeneric7\\.cc\n" + kDigits + "\nerror opening output file .*x\\.txt\n"
              "hit return to choose new output file");
  EXPECT_EQ(read_file(good), "data");
}

TEST_F(FileTest, AppendRetryMustCreateANewFile) {
  SKIP_WHERE_THE_DIALOG_ASKS();
  std::string bad = path("nodir") + "/x.txt";
  std::string taken = path("taken.txt");
  std::string good = path("good.txt");
  write_file(taken, "keep");
  EXPECT_EXIT(RUN_CHILD({
                feed_stdin("\n" + taken + "\n\n" + good + "\n");
                std::FILE* f = open_output_file(bad.c_str(), 1);
                std::fputs("data", f);
                std::fclose(f);
              }),
              testing::ExitedWithCode(0), "error opening/creating output file .*taken\\.txt");
  EXPECT_EQ(read_file(taken), "keep");
  EXPECT_EQ(read_file(good), "data");
}

TEST_F(FileTest, TwoFailedChoicesEndWithCodeOne) {
  SKIP_WHERE_THE_DIALOG_ASKS();
  std::string bad = path("nodir") + "/x.txt";
  std::string bad2 = path("nodir") + "/y.txt";
  EXPECT_EXIT(RUN_CHILD({
                feed_stdin("\n" + bad2 + "\n\n" + bad2 + "\n");
                open_output_file(bad.c_str(), 0);
              }),
              testing::ExitedWithCode(1),
              "hit return to choose new output file.*hit return to choose new output file.*"
              "\ngeneric7\\.cc\n" + kDigits + "\nerror opening output file .*y\\.txt\n$");
}

TEST_F(FileTest, NoNameAtEndOfInputEndsForTheOutputFile) {
  SKIP_WHERE_THE_DIALOG_ASKS();
  // The dialog of a console build cancels at the end of input; asking again
  // would never end.
  EXPECT_EXIT(RUN_CHILD({
                feed_stdin("");
                open_output_file(nullptr, 0);
              }),
              testing::ExitedWithCode(13), "Output File Selection");
}

}  // namespace
