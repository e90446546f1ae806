/*
 * Tests LineReader's line ends and block boundaries, for_each_piece's cutting and early stop, and
 * sift_output_name. Each input is a temporary file that TempInput fills and rewinds. read_lines
 * reads it to the end and expects kEnd, so any kError fails the calling test.
 */
#include "colsift/sift_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path.h"

namespace {

// A temporary file holding `bytes`, positioned at its start.
class TempInput {
 public:
  // std::tmpfile may fail; get then returns null, and every caller checks for that.
  explicit TempInput(const std::string& bytes) : file_(std::tmpfile()) {
    if (file_ == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
  }
  ~TempInput() {
    if (file_ != nullptr) std::fclose(file_);
  }
  std::FILE* get() const { return file_; }

 private:
  std::FILE* file_;
};

// Collects each kLine in turn; the loop stops at the first other status, which must be kEnd.
std::vector<std::string> read_lines(const std::string& bytes) {
  TempInput in(bytes);
  EXPECT_NE(in.get(), nullptr);
  LineReader reader(in.get());
  std::vector<std::string> lines;
  std::string line;
  LineReader::Status status;
  while ((status = reader.next(&line)) == LineReader::kLine) lines.push_back(line);
  EXPECT_EQ(status, LineReader::kEnd);
  return lines;
}

TEST(LineReader, LineEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> want;
  };
  // For example, "a\r" has no LF, so its CR is data and stays in the line.
  const Case cases[] = {
      {"empty file", "", {}},
      {"CR LF is one line end", "a\tb\r\nc\r\n", {"a\tb\n", "c\n"}},
      {"LF alone", "a\nb\n", {"a\n", "b\n"}},
      {"lone CR is data", "a\rb\r\n", {"a\rb\n"}},
      {"CR before CR LF stays", "a\r\r\n", {"a\r\n"}},
      {"CR at the end of the file stays", "a\r", {"a\r"}},
      {"last line without line end", "a\r\nlast", {"a\n", "last"}},
      {"empty lines", "\r\n\n", {"\n", "\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_lines(c.bytes), c.want) << c.what;
}

TEST(LineReader, LongLinesAreWholeWhereverTheBlocksEnd) {
  // Lines far longer than one read block, with the CR of a CR LF as the
  // last byte of a block and the LF the first byte of the next.
  const std::string first(65535, 'a');
  // 200000 bytes spans more than three 65536-byte blocks.
  const std::string second(200000, 'b');
  // The first line's 65535 bytes put the CR at position 65535, the last byte of the first block.
  const auto lines = read_lines(first + "\r\n" + second + "\r\nend\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first + "\n");
  EXPECT_EQ(lines[1], second + "\n");
  EXPECT_EQ(lines[2], "end\n");
}

TEST(LineReader, ReadErrorIsNotTheEnd) {
  // Where a directory can be opened as a stream, reading it fails.
  const std::string dir = std::filesystem::temp_directory_path().string();
  // Depending on the platform, opening may fail (then the test is skipped) or succeed with reads
  // that fail.
  std::FILE* f = std::fopen(dir.c_str(), "rb");
  if (f == nullptr) GTEST_SKIP() << "a directory cannot be opened as a stream here";
  LineReader reader(f);
  std::string line;
  EXPECT_EQ(reader.next(&line), LineReader::kError);
  std::fclose(f);
}

TEST(ForEachPiece, LinesAreCutIntoPiecesOfTheLimit) {
  // With limit 4, "abcd\n" is five characters, so its LF becomes a piece of its own.
  TempInput in("abcdefg\r\nabc\r\nabcd\nxy");
  ASSERT_NE(in.get(), nullptr);
  std::vector<std::string> pieces;
  EXPECT_TRUE(for_each_piece(in.get(), 4, [&](const std::string& p) {
    pieces.push_back(p);
    return true;
  }));
  // "abcd" + "\n" is one character over the limit: the line end comes alone.
  const std::vector<std::string> want = {"abcd", "efg\n", "abc\n", "abcd", "\n", "xy"};
  EXPECT_EQ(pieces, want);
}

TEST(ForEachPiece, StopsWhenTold) {
  TempInput in("a\nb\nc\n");
  ASSERT_NE(in.get(), nullptr);
  int calls = 0;
  // The first call returns true (1 < 2) and the second false, so the third line is never passed
  // on, yet the result is still true.
  EXPECT_TRUE(for_each_piece(in.get(), 254, [&](const std::string&) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

TEST(SiftOutputName, TmpBeforeTheExtension) {
  const std::string sep(1, platform::kPathSep);
  const std::string dir = sep + "cases" + sep;
  EXPECT_EQ(sift_output_name(dir + "list.txt"), dir + "list_tmp.txt");
  EXPECT_EQ(sift_output_name(dir + "report.html"), dir + "report_tmp.html");
  EXPECT_EQ(sift_output_name(dir + "list"), dir + "list_tmp");
  // Only the last dot starts the extension.
  EXPECT_EQ(sift_output_name(dir + "a.b.txt"), dir + "a.b_tmp.txt");
  // A dot in the directory is not an extension, so "_tmp" goes at the very end.
  EXPECT_EQ(sift_output_name(dir + "my.dir" + sep + "list"), dir + "my.dir" + sep + "list_tmp");
}

}  // namespace
