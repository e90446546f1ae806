/*
 * Tests the run log's helpers inside a scratch folder under the system's temporary directory:
 * making missing log directories and naming each one on standard output, opening the accounting
 * file so that a row of stars follows its last real line, refusing a file that cannot be opened or
 * that holds a zero byte, and reading the memo from a piece source. Each fixture test starts from
 * an emptied folder and removes it afterwards. Standard output is captured around each call and
 * compared whole.
 */
#include "base/run_log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "platform/console.h"
#include "platform/path.h"

namespace {

namespace fs = std::filesystem;

class RunLogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The folder name is fixed, so leftovers from an earlier run are removed first; each case then
    // sees only what it creates.
    root_ = (fs::temp_directory_path() / "run_log_test").string();
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  // `rel` under the scratch folder, '/' turned into the separator.
  std::string at(std::string rel) const {
    for (char& c : rel) {
      if (c == '/') c = platform::kPathSep;
    }
    return root_ + platform::kPathSep + rel;
  }
  // Reads the whole file in binary, so line ends and control bytes are compared exactly as
  // written.
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string root_;
};

TEST_F(RunLogTest, MissingDirectoriesAreMadeAndNamed) {
  // The cases run in order and share the folder: the second finds a/b/c made by the first, and the
  // third finds `a` already there, so only a/d is named. The directories above the last one are
  // printed with "(log\\error)" and the last with "(log)". A bare file name needs no directory and
  // prints nothing.
  const struct {
    const char* what;
    std::string path;
    std::vector<std::string> made;  // in the order named
    std::string printed;
  } cases[] = {
      {"all three missing", at("a/b/c/run.log"), {at("a"), at("a/b"), at("a/b/c")},
       "Creating (log\\error) directory:  " + at("a") + "\n" +
           "Creating (log\\error) directory:  " + at("a/b") + "\n" +
           "Creating (log) directory:  " + at("a/b/c") + "\n"},
      {"the directory exists", at("a/b/c/other.log"), {}, ""},
      {"one level missing", at("a/d/run.log"), {at("a/d")},
       "Creating (log) directory:  " + at("a/d") + "\n"},
      {"no directory part", "acct-ing", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    // make_log_dirs is expected to succeed in every case, including those where nothing has to be
    // created.
    EXPECT_TRUE(make_log_dirs(c.path));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    for (const std::string& dir : c.made) EXPECT_TRUE(fs::is_directory(dir)) << dir;
  }
}

// A successful open prints nothing. The Ctrl-Z padding after the last real line is gone, and a
// line end, 40 stars and a line end come before what the caller writes. The caller's "\n" comes
// out as platform::kLineEnd.
TEST_F(RunLogTest, AccountingFileGetsAStarLineAfterItsLastRealLine) {
  const std::string path = at("logs/run.log");
  fs::create_directories(at("logs"));
  {
    std::ofstream out(path, std::ios::binary);
    // Twenty 0x1A bytes follow the last real line, so the file does not end at its last line.
    out << "earlier block\n" << std::string(20, '\x1a');
  }
  testing::internal::CaptureStdout();
  std::FILE* f = open_accounting(path);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_NE(f, nullptr);
  std::fputs("next\n", f);
  std::fclose(f);
  EXPECT_EQ(read(path), "earlier block\n" + std::string(platform::kLineEnd) +
                            std::string(40, '*') + platform::kLineEnd + "next" +
                            platform::kLineEnd);
}

// The path names a directory, so the open fails; the call prints the message and returns null.
TEST_F(RunLogTest, AccountingFileThatCannotBeOpenedIsReported) {
  // A directory stands where the file should be.
  fs::create_directories(at("taken.log"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_accounting(at("taken.log")), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Can't open accounting file " + at("taken.log") + "\n");
}

TEST_F(RunLogTest, FileWithAZeroInsideItsTextIsNoLogAndStaysUntouched) {
  const std::string path = at("image.dd");
  // Zero bytes sit among the first five bytes, followed by 2000 'x', so the file is not taken as
  // text.
  const std::string image = std::string("MZ\0\0\x90", 5) + std::string(2000, 'x');
  {
    std::ofstream out(path, std::ios::binary);
    out << image;
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(open_accounting(path), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open accounting file " + path + "\n");
  // The refused file must stay byte for byte as it was written.
  EXPECT_TRUE(read(path) == image);
}

// The memo's input as a piece source over a text, as standard input gives it.
std::string memo_input;
// The index of the next byte of memo_input; each case resets it to 0.
std::size_t memo_read = 0;
// Clears `piece`, then appends bytes until it holds `max` of them (kFull). A newline ends the
// piece without being stored (kEnded). At the end of the text it returns kInputEnd and keeps what
// it gathered. For example, "ab\n" with max 5 gives "ab" and kEnded.
platform::LinePiece memo_piece(std::string* piece, std::size_t max) {
  piece->clear();
  while (piece->size() < max) {
    if (memo_read == memo_input.size()) return platform::LinePiece::kInputEnd;
    const char c = memo_input[memo_read++];
    if (c == '\n') return platform::LinePiece::kEnded;
    *piece += c;
  }
  return platform::LinePiece::kFull;
}

TEST(MemoReading, EveryByteUpToTheStop) {
  // A piece of exactly kMemoPieceLen bytes. With substr(1) the text is one byte short, so a
  // following CR lands as the last byte of the first piece and its LF starts the next one.
  const std::string piece(kMemoPieceLen, 'p');
  const std::string line1000 = std::string(1000, 'k') + "\n";
  // Worked limit: each line1000 is 1001 bytes with its newline. Four lines make 4004 and the fifth
  // passes 5000 (5005), so it is the last kept and the sixth is not read. An input that never ends
  // a line is cut after two pieces and given a newline.
  const struct {
    const char* what;
    std::string typed;
    std::string note;
  } cases[] = {
      {"two blank lines end it, one stays", "first line\nx\nsecond\n\n\nnot read\n",
       "first line\n\nsecond\n\n"},
      {"a byte 0 and a Ctrl-Z are kept", std::string("a\0b\x1A\nnext\n", 10),
       std::string("a\0b\x1A\nnext\n", 10)},
      {"Windows line ends", "first\r\n\r\n\r\n", "first\n\n"},
      {"a line of 6,000 is kept whole", std::string(6000, 'm') + "\nnot read\n",
       std::string(6000, 'm') + "\n"},
      {"an endless line stops in its second piece", std::string(50000, 'z'),
       std::string(2 * kMemoPieceLen, 'z') + "\n"},
      {"the CR LF across two pieces", piece.substr(1) + "\r\nnext\n",
       piece.substr(1) + "\nnext\n"},
      {"a CR at a piece's end that is data", piece.substr(1) + "\rb\n",
       piece.substr(1) + "\rb\n"},
      {"the line that passes 5,000 is the last", line1000 + line1000 + line1000 + line1000 +
       line1000 + line1000, line1000 + line1000 + line1000 + line1000 + line1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The source is reset before each case; read_memo_from reads through memo_piece and leaves its
    // result in memo_text.
    memo_input = c.typed;
    memo_read = 0;
    read_memo_from(memo_piece);
    // The size is printed rather than the text, because some notes run to thousands of bytes.
    EXPECT_TRUE(memo_text == c.note) << memo_text.size() << " characters";
  }
}

}  // namespace
