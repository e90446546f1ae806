#include "sift/sift_io.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/path.h"

namespace {

// A temporary file holding `bytes`, positioned at its start.
class TempInput {
 public:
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
  const std::string second(200000, 'b');
  const auto lines = read_lines(first + "\r\n" + second + "\r\nend\r\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], first + "\n");
  EXPECT_EQ(lines[1], second + "\n");
  EXPECT_EQ(lines[2], "end\n");
}

TEST(LineReader, ReadErrorIsNotTheEnd) {
  // Where a directory can be opened as a stream, reading it fails.
  const std::string dir = std::filesystem::temp_directory_path().string();
  std::FILE* f = std::fopen(dir.c_str(), "rb");
  if (f == nullptr) GTEST_SKIP() << "a directory cannot be opened as a stream here";
  LineReader reader(f);
  std::string line;
  EXPECT_EQ(reader.next(&line), LineReader::kError);
  std::fclose(f);
}

// The lines of `bytes` as text mode reads them, by a plain split.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t lf = bytes.find('\n', start);
    const std::size_t end = lf == std::string::npos ? bytes.size() : lf + 1;
    std::string line = bytes.substr(start, end - start);
    if (lf != std::string::npos && line.size() >= 2 && line[line.size() - 2] == '\r')
      line.erase(line.size() - 2, 1);
    lines.push_back(line);
    start = end;
  }
  return lines;
}

TEST(LineReader, InPlaceLinesMatchAPlainSplitAtEveryBlockEdge) {
  // Line ends, CR LF pairs and lone CRs on and around the edges of the
  // reads and of the reader's block, lines of about one or two blocks, and
  // last lines with and without a line end.
  const std::size_t k = LineReader::kBlockSize;
  const char* const ends[] = {"\r\n", "\n", "\r", "\r\r\n"};
  std::vector<std::string> inputs;
  for (const std::size_t length : {k - 2, k - 1, k, k + 1, 2 * k - 1, 2 * k, 2 * k + 1, 3 * k}) {
    for (const char* end : ends) {
      inputs.push_back(std::string(length, 'a') + end + "b\r\n" + std::string(k - 3, 'c') +
                       end + "last");
      inputs.push_back(std::string(length, 'a') + end);
    }
  }
  // Short lines of every length: CR LF pairs fall on every offset of a
  // block edge.
  std::mt19937 rng(7);
  std::string mixed;
  while (mixed.size() < 4 * k) {
    mixed += std::string(rng() % 300, 'x');
    mixed += ends[rng() % 4];
  }
  inputs.push_back(mixed + "\r");

  for (const std::string& bytes : inputs) {
    TempInput in(bytes);
    ASSERT_NE(in.get(), nullptr);
    LineReader reader(in.get());
    const std::vector<std::string> want = split_lines(bytes);
    std::size_t n = 0;
    char* data = nullptr;
    std::size_t size = 0;
    LineReader::Status status;
    while ((status = reader.next_in_place(&data, &size)) == LineReader::kLine) {
      ASSERT_LT(n, want.size());
      ASSERT_EQ(std::string(data, size), want[n]) << "line " << n;
      // The caller may change the line; the lines after it stay intact.
      std::memset(data, '#', size);
      ++n;
    }
    EXPECT_EQ(status, LineReader::kEnd);
    EXPECT_EQ(n, want.size());
  }
}

TEST(BlockWriter, EveryByteInOrderWhateverTheSizes) {
  const std::size_t k = BlockWriter::kBlockSize;
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::string want;
  {
    BlockWriter writer(f);
    char c = 'a';
    for (const std::size_t n : {std::size_t{0}, std::size_t{1}, k - 1, k, std::size_t{1},
                                3 * k + 5, std::size_t{7}}) {
      const std::string piece(n, c++);
      writer.append(piece);
      want += piece;
      writer.push_back('|');
      want += '|';
    }
    EXPECT_TRUE(writer.flush());
    EXPECT_FALSE(writer.failed());
  }
  std::rewind(f);
  std::string got(want.size() + 1, '\0');
  got.resize(std::fread(&got[0], 1, got.size(), f));
  std::fclose(f);
  EXPECT_EQ(got, want);
}

// A stream opened for reading, which takes no writes, on an empty file
// that is removed with it.
class ReadOnlyStream {
 public:
  explicit ReadOnlyStream(const char* name)
      : path_(std::filesystem::temp_directory_path() / name) {
    std::FILE* make = std::fopen(path_.string().c_str(), "wb");
    if (make != nullptr) std::fclose(make);
    file_ = std::fopen(path_.string().c_str(), "rb");
  }
  ~ReadOnlyStream() {
    if (file_ != nullptr) std::fclose(file_);
    std::filesystem::remove(path_);
  }
  std::FILE* get() const { return file_; }

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

TEST(BlockWriter, AFailedWriteIsKept) {
  ReadOnlyStream f("sift_io_test_block_writer");
  ASSERT_NE(f.get(), nullptr);
  BlockWriter writer(f.get());
  writer.append(std::string(BlockWriter::kBlockSize + 1, 'x'));
  EXPECT_TRUE(writer.failed());
  writer.append("more");
  EXPECT_FALSE(writer.flush());
}

// All the bytes of a stream, from its start.
std::string contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string all;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) all.append(buffer, n);
  return all;
}

// Written on a thread, the file gets the bytes that a writer on the
// caller's thread writes, in every encoding, whatever the sizes of the
// pieces and wherever the ends of the blocks cut a character.
TEST(BlockWriter, OnAThreadTheSameBytesAsDirectly) {
  const std::size_t k = BlockWriter::kBehindSize;
  std::string pattern;
  while (pattern.size() < 3 * k) pattern += "ab\xE2\x82\xAC\n\xF0\x9F\x98\x80";
  const TextEncoding encodings[] = {TextEncoding::kBytes, TextEncoding::kUtf8,
                                    TextEncoding::kUtf16Le, TextEncoding::kUtf16Be};
  for (const TextEncoding encoding : encodings) {
    std::string direct;
    for (const bool thread : {false, true}) {
      std::FILE* f = std::tmpfile();
      ASSERT_NE(f, nullptr);
      {
        BlockWriter writer(f);
        writer.begin_text(encoding);
        if (thread) writer.write_on_thread(false);
        std::size_t at = 0;
        for (const std::size_t n : {std::size_t{1}, std::size_t{7}, k - 5, std::size_t{3}, k,
                                    2 * k + 3, std::size_t{100}}) {
          writer.append(pattern.data() + at % k, n);
          at += n;
        }
        EXPECT_TRUE(writer.flush('Q'));
      }
      const std::string written = contents(f);
      std::fclose(f);
      if (!thread)
        direct = written;
      else
        EXPECT_EQ(written, direct) << "encoding " << static_cast<int>(encoding);
    }
  }
}

// An earlier output at the name is emptied on the writing thread before
// anything is written to it, whether or not anything is.
TEST(BlockWriter, OnAThreadAnEarlierOutputIsEmptiedFirst) {
  for (const std::string text : {"", "new\n"}) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string old(3 * BlockWriter::kBehindSize, 'o');
    std::fwrite(old.data(), 1, old.size(), f);
    std::rewind(f);
    {
      BlockWriter writer(f);
      writer.write_on_thread(true);
      writer.append(text);
      EXPECT_TRUE(writer.flush());
    }
    EXPECT_EQ(contents(f), text);
    std::fclose(f);
  }
}

TEST(BlockWriter, OnAThreadAFailedWriteIsReported) {
  ReadOnlyStream f("sift_io_test_block_writer_thread");
  ASSERT_NE(f.get(), nullptr);
  BlockWriter writer(f.get());
  writer.write_on_thread(false);
  writer.append(std::string(2 * BlockWriter::kBehindSize + 1, 'x'));
  EXPECT_TRUE(writer.failed());  // seen when the second block is handed over
  writer.append("more");
  EXPECT_FALSE(writer.flush());
}

TEST(ForEachPiece, LinesAreCutIntoPiecesOfTheLimit) {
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
  EXPECT_TRUE(for_each_piece(in.get(), 254, [&](const std::string&) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

TEST(SiftOutputName, TmpBeforeTheExtension) {
  const std::string sep(1, platform::kPathSep);
  const std::string dir = sep + "cases" + sep;
  EXPECT_EQ(sift_output_name(dir + "list.txt"), dir + "list_tmp.txt");
  EXPECT_EQ(sift_output_name(dir + "report.html"), dir + "report_tmp.html");
  EXPECT_EQ(sift_output_name(dir + "list"), dir + "list_tmp");
  EXPECT_EQ(sift_output_name(dir + "a.b.txt"), dir + "a.b_tmp.txt");
  EXPECT_EQ(sift_output_name(dir + "my.dir" + sep + "list"), dir + "my.dir" + sep + "list_tmp");
}

}  // namespace
