#include "striptag/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/run_state.h"
#include "base/settings.h"
#include "lib/generic7.h"
#include "platform/dir_search.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "striptag/markup/html_remover.h"
#include "tests/text_conversion_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kSep(1, platform::kPathSep);

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The expected .ttx text of single-byte `content`: HTML removal of each
// block of the conversion block size, the column carried across blocks.
std::string html_by_blocks(const std::string& content, int width) {
  HtmlRemoverState state;
  std::string text;
  for (std::size_t at = 0; at < content.size(); at += kConversionBlockSize) {
    const std::size_t n = std::min(kConversionBlockSize, content.size() - at);
    std::vector<unsigned char> out(kHtmlOutputFactor * n);
    const std::size_t got = remove_html(
        reinterpret_cast<const unsigned char*>(content.data() + at), n, width, &state,
        out.data());
    text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
  }
  return text;
}

// Little-endian UTF-16 of ASCII text, without a mark.
std::string utf16le(const std::string& ascii) {
  std::string wide;
  for (char c : ascii) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

// A page of markup of about `size` bytes with tags, entities, runs and
// line breaks spread over it, so that block boundaries fall anywhere.
// What the converter makes of UTF-16 text `wide` (after its mark): each
// block folds to half a block of single bytes before removal.
std::string wide_by_blocks(const std::string& wide) {
  std::string want;
  HtmlRemoverState state;
  for (std::size_t at = 0; at < wide.size(); at += kConversionBlockSize) {
    std::string folded;
    for (char c : wide.substr(at, kConversionBlockSize))
      if (c != '\0') folded += c;
    std::vector<unsigned char> out(kHtmlOutputFactor * folded.size() + 1);
    const std::size_t n = remove_html(reinterpret_cast<const unsigned char*>(folded.data()),
                                      folded.size(), 0, &state, out.data());
    want.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return want;
}

std::string sample_page(std::size_t size) {
  const char* lines[] = {
      "<html><head><title>Report</title></head>\r\n",
      "<body><p class=intro>Hello &nbsp;world&amp;more......</p>\r\n",
      "<div id=x><b>bold</b> and <i>italic</i> -------- text<br>\r\n",
      "<!-- a comment --><table border=1><tr><td>cell</td></tr></table>\r\n",
      "plain \t words   with    blanks and caf\xE9 bytes<BR clear=all>\r\n",
  };
  std::string page;
  for (std::size_t i = 0; page.size() < size; ++i) page += lines[i % 5];
  return page;
}

// Every case runs with one job (the conversion on the test's thread) and
// with three (on a worker, made known by the test's thread).
class ConvertTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    option_values.jobs = GetParam();
    alloc_conversion_buffers();
    std::random_device seed;
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      const fs::path candidate =
          fs::temp_directory_path() / ("convert_test_" + std::to_string(seed()));
      std::error_code ec;
      if (fs::create_directory(candidate, ec)) dir_ = candidate.string() + kSep;
    }
    ASSERT_FALSE(dir_.empty()) << "no temporary directory";
    run_totals.files_done = 0;
    write_failed = false;
    read_failed = false;
    break_requested = 0;
    settings.width = 0;
    settings.noxml = 0;
    settings.text = 0;
  }
  void TearDown() override {
    option_values.jobs = 0;
    settings.text = 0;
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Converts dir_ + name and returns what the converter wrote to standard
  // output.
  std::string convert(const std::string& name) {
    testing::internal::CaptureStdout();
    convert_file(dir_, name);
    settle_conversions();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }

  std::string dir_;
};

TEST_P(ConvertTest, ContentCases) {
  const std::string page = "<p class=x>Hello</p> A<BR>B &nbsp;x&amp;y Wait...";
  // ".\0x\0.\0" tells the modes apart: folded to ".x." the first dot sees
  // the second one two bytes later and goes; unfolded it does not.
  const std::string dots = ".\0x\0.\0"s;
  const struct {
    const char* what;
    std::string content;
    std::string want;
  } cases[] = {
      {"empty file", "", ""},
      {"one printable byte", "A", "A"},
      {"one byte FF is not a mark", "\xFF", ""},
      {"mark alone", "\xFF\xFE", ""},
      {"single-byte page", page, "\r\nHello\r\n A\r\nB x&amp;y Wait."},
      {"UTF-16 page with FF FE equals the single-byte page", "\xFF\xFE" + utf16le(page),
       "\r\nHello\r\n A\r\nB x&amp;y Wait."},
      {"FF FE folds zero bytes before removal", "\xFF\xFE"s + dots, "x."},
      {"FE FF is not a mark: the bytes go to the remover", "\xFE\xFF"s + dots, ".x."},
  };
  for (const auto& c : cases) {
    write_file(dir_ + "page.htm", c.content);
    EXPECT_EQ(convert("page.htm"), "\ncreated:  " + dir_ + "page.htm.ttx") << c.what;
    EXPECT_EQ(read_file(dir_ + "page.htm.ttx"), c.want) << c.what;
  }
  EXPECT_EQ(run_totals.files_done, 8);
  EXPECT_EQ(list_output, stdout);
  EXPECT_FALSE(write_failed);
  EXPECT_FALSE(read_failed);
}

TEST_P(ConvertTest, FileOfManyBlocksConvertsBlockByBlock) {
  settings.width = 37;  // the column is carried across block boundaries
  const std::string page = sample_page(3 * kConversionBlockSize + 12345);
  write_file(dir_ + "big.htm", page);
  convert("big.htm");
  const std::string got = read_file(dir_ + "big.htm.ttx");
  EXPECT_EQ(got, html_by_blocks(page, 37));
  EXPECT_GT(got.size(), page.size() / 3);
}

TEST_P(ConvertTest, WideFileOfManyBlocksFoldsEachBlock) {
  // Blocks start after the mark; each block of UTF-16 folds to half its
  // size before removal.
  const std::string page = sample_page(kConversionBlockSize + 999);
  const std::string wide = utf16le(page);
  write_file(dir_ + "wide.htm", "\xFF\xFE" + wide);
  convert("wide.htm");
  EXPECT_EQ(read_file(dir_ + "wide.htm.ttx"), wide_by_blocks(wide));
}

TEST_P(ConvertTest, BlockEdgesAtEveryPlaceTheReaderMeetsThem) {
  // Sizes around the block edges, with and without the two-byte mark: the
  // first block is read here, the rest by the reader ahead, a group of
  // blocks at a time; the text is written behind, a block or two at a time.
  const std::size_t b = kConversionBlockSize;
  const std::size_t g = kBlocksPerTransfer * b;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, b - 2, b - 1, b, b + 1, b + 2, 2 * b,
                           2 * b + 2, 3 * b - 1, b + g - 1, b + g, b + g + 1, b + g + 2,
                           b + 2 * g, b + 2 * g + 2, 3 * g + 77}) {
    for (bool mark : {false, true}) {
      const std::string page = sample_page(size);
      const std::string name = "edge" + std::to_string(size) + (mark ? "w" : "") + ".htm";
      write_file(dir_ + name, mark ? "\xFF\xFE" + utf16le(page) : page);
      convert(name);
      const std::string want = mark ? wide_by_blocks(utf16le(page)) : html_by_blocks(page, 0);
      EXPECT_EQ(read_file(dir_ + name + ".ttx"), want) << name;
    }
  }
  EXPECT_FALSE(read_failed);
}

// --text wins over --noxml, reads byte-order marks itself (UTF-16 is
// decoded, not folded) and writes what it holds at the end of the file,
// also when the file ends at a block's edge.
TEST_P(ConvertTest, TextModeIsChosenFirstAndFinishesEveryFile) {
  // `text` with the system's line end for each "\n".
  auto lines = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string(platform::kLineEnd) : std::string(1, c);
    return out;
  };
  settings.text = 1;
  settings.width = 5;  // wrapping is not the text mode's
  const std::string edge = std::string(2 * kConversionBlockSize - 4, ' ') + "&amp";
  const std::string many = sample_page(2 * kConversionBlockSize + 777);
  // HTML, and with the noxml setting XML, read as text.
  for (const int noxml : {0, 1}) {
    settings.noxml = noxml;
    const struct {
      const char* what;
      std::string content;
      std::string want;
    } cases[] = {
        {"empty file", "", ""},
        {"page", "<p class=x>Hello</p> A<BR>B &nbsp;x&amp;y caf\xC3\xA9",
         lines(noxml ? "Hello\nA\nB &nbsp;x&y caf\xC3\xA9\n" : "Hello\nA\nB x&y caf\xC3\xA9\n")},
        {"UTF-16LE with its mark", "\xFF\xFE" + utf16le("<b>A</b>") + "\xE9\0"s,
         lines(noxml ? "A\n\xC3\xA9\n" : "A\xC3\xA9\n")},
        {"reference at the end of the last whole block", edge, lines(noxml ? "&amp\n" : "&\n")},
        {"many blocks", many, text_test::convert(many, 0, nullptr, noxml != 0)},
    };
    for (const auto& c : cases) {
      write_file(dir_ + "page.htm", c.content);
      EXPECT_EQ(convert("page.htm"), "\ncreated:  " + dir_ + "page.htm.ttx") << c.what;
      EXPECT_EQ(read_file(dir_ + "page.htm.ttx"), c.want) << c.what << ", noxml " << noxml;
    }
  }
  EXPECT_FALSE(write_failed);
}

TEST_P(ConvertTest, MissingInputIsReportedAndNotCounted) {
  EXPECT_EQ(convert("absent.htm"), "\nCan't open input file " + dir_ + "absent.htm");
  EXPECT_FALSE(platform::path_exists(dir_ + "absent.htm.ttx"));
  EXPECT_EQ(run_totals.files_done, 0);
}

TEST_P(ConvertTest, OutputThatCannotBeCreatedIsReportedAndNotCounted) {
  // A directory in the way of the copy defeats even a privileged user.
  write_file(dir_ + "page.htm", "<b>x</b>");
  ASSERT_TRUE(fs::create_directory(dir_ + "page.htm.ttx"));
  EXPECT_EQ(convert("page.htm"), "\nCan't open output file " + dir_ + "page.htm.ttx");
  EXPECT_EQ(run_totals.files_done, 0);
  EXPECT_TRUE(write_failed) << "a selected file without its copy is no success";
  EXPECT_FALSE(read_failed);
}

TEST_P(ConvertTest, ReadOnlyDirectoryGetsNoCopy) {
  write_file(dir_ + "page.htm", "text");
  fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  if (std::FILE* probe = std::fopen((dir_ + "probe").c_str(), "wb")) {
    std::fclose(probe);
    std::remove((dir_ + "probe").c_str());
    GTEST_SKIP() << "a read-only directory still takes new files here (privileged user?)";
  }
  EXPECT_EQ(convert("page.htm"), "\nCan't open output file " + dir_ + "page.htm.ttx");
  EXPECT_FALSE(platform::path_exists(dir_ + "page.htm.ttx"));
  EXPECT_EQ(run_totals.files_done, 0);
}

TEST_P(ConvertTest, NewCopyIsRecordedAsCreatedButARewrittenOneIsNot) {
  write_file(dir_ + "new.htm", "a");
  convert("new.htm");
  EXPECT_TRUE(platform::is_created_file(dir_ + "new.htm.ttx"));

  write_file(dir_ + "old.htm", "b");
  write_file(dir_ + "old.htm.ttx", "left from an earlier run, longer than b");
  convert("old.htm");
  EXPECT_FALSE(platform::is_created_file(dir_ + "old.htm.ttx"));
  EXPECT_EQ(read_file(dir_ + "old.htm.ttx"), "b");
}

TEST_P(ConvertTest, LongPathsHaveNoFixedLimit) {
  // Deeper than the 520 and 1024 bytes of fixed path buffers.
  std::string sub = dir_;
  for (int i = 0; i < 12; ++i) {
    sub += std::string(100, static_cast<char>('a' + i)) + kSep;
    std::error_code ec;
    if (!fs::create_directory(sub, ec))
      GTEST_SKIP() << "this system refuses a path of " << sub.size() << " bytes";
  }
  write_file(sub + "page.htm", "<b>deep</b>");
  testing::internal::CaptureStdout();
  convert_file(sub, "page.htm");
  settle_conversions();
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\ncreated:  " + sub + "page.htm.ttx");
  EXPECT_EQ(read_file(sub + "page.htm.ttx"), "deep");
}

// Converts the open files of `files` as convert_file would and returns what
// the converter wrote to standard output.
std::string convert_open(ConversionFiles* files, const std::string& input_path) {
  testing::internal::CaptureStdout();
  convert_blocks(files, input_path);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// The output stream is the always-full device, so every write to it fails:
// the file is reported once, its copy removed, and the next file converts.
TEST_P(ConvertTest, FailedWriteRemovesTheCopyAndTheNextGoesOn) {
  if (!platform::path_exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  const std::string copy = dir_ + "big.htm.ttx";
  write_file(dir_ + "big.htm", sample_page(3 * kConversionBlockSize));
  write_file(copy, "the start of the copy");
  write_file(dir_ + "next.htm", "<b>next</b>");
  ConversionFiles files;
  files.input = platform::open_input(dir_ + "big.htm");
  files.output = std::fopen("/dev/full", "wb");
  ASSERT_TRUE(files.input && files.output);
  std::setvbuf(files.output, nullptr, _IONBF, 0);
  files.output_path = copy;
  EXPECT_EQ(convert_open(&files, dir_ + "big.htm"),
            "\nCan't write output file " + copy + "\nIncomplete output file " + copy + " removed");
  EXPECT_FALSE(platform::path_exists(copy));
  EXPECT_TRUE(write_failed);
  EXPECT_EQ(convert("next.htm"), "\ncreated:  " + dir_ + "next.htm.ttx");
  EXPECT_EQ(read_file(dir_ + "next.htm.ttx"), "next");
  EXPECT_FALSE(read_failed);
}

TEST_P(ConvertTest, ReadErrorRemovesTheCopy) {
  // Where a directory opens as a stream but every read of it fails (Linux),
  // it stands for an input that breaks down while being read.
  const std::string folder = dir_ + "folder";
  ASSERT_TRUE(fs::create_directory(folder));
  std::FILE* probe = std::fopen(folder.c_str(), "rb");
  if (!probe) GTEST_SKIP() << "a directory cannot be opened as a file here";
  char byte;
  const bool read_fails = std::fread(&byte, 1, 1, probe) == 0 && std::ferror(probe);
  std::fclose(probe);
  if (!read_fails) GTEST_SKIP() << "reading a directory does not fail here";

  const std::string copy = dir_ + "folder.ttx";
  ConversionFiles files;
  files.input = std::fopen(folder.c_str(), "rb");
  bool existed = true;
  files.output = platform::create_output(copy, false, &existed);
  ASSERT_TRUE(files.input && files.output);
  files.output_path = copy;
  EXPECT_EQ(convert_open(&files, folder), "\nCan't read input file " + folder +
                                              "\nIncomplete output file " + copy + " removed");
  EXPECT_TRUE(read_failed);
  EXPECT_FALSE(write_failed);
  EXPECT_FALSE(platform::path_exists(copy));
}

TEST_P(ConvertTest, InputThatIsNoRegularFileIsNotOpened) {
  // A directory in a file's place stands for a FIFO or a device: neither is
  // read, and nothing is created for it.
  ASSERT_TRUE(fs::create_directory(dir_ + "folder"));
  EXPECT_EQ(convert("folder"), "\nCan't open input file " + dir_ + "folder");
  EXPECT_FALSE(platform::path_exists(dir_ + "folder.ttx"));
  EXPECT_TRUE(read_failed);
  EXPECT_EQ(run_totals.files_done, 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, ConvertTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "jobs" + std::to_string(param.param);
                         });

// With one job the copy under way is removed as incomplete; with several,
// a file whose turn comes after the interrupt is not touched at all.
TEST(ConvertInterruptTest, InterruptEndsTheRunAsUserAborted) {
  // A child forked from a process with workers would have none of them.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    // Where death tests re-run the test binary (Windows), the child makes
    // its own fixture; a folder of a fixed name is what parent and child
    // share.
    const fs::path folder = fs::temp_directory_path() / "convert_interrupt_test";
    std::error_code ec;
    fs::remove_all(folder, ec);
    ASSERT_TRUE(fs::create_directory(folder));
    const std::string dir = folder.string() + kSep;
    write_file(dir + "page.htm", "<b>text</b>");
    option_values.jobs = jobs;
    alloc_conversion_buffers();
    break_requested = 1;
    EXPECT_EXIT(
        {
          convert_file(dir, "page.htm");
          settle_conversions();
        },
        testing::ExitedWithCode(1), "USER_ABORTED");
    break_requested = 0;
    option_values.jobs = 0;
    // No copy is left.
    EXPECT_FALSE(platform::path_exists(dir + "page.htm.ttx"));
    EXPECT_EQ(read_file(dir + "page.htm"), "<b>text</b>");
    fs::remove_all(folder, ec);
  }
}

}  // namespace
