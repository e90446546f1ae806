#include "sift/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sift/sift_io.h"
#include "platform/path.h"

namespace {

// A temporary file holding `bytes`, positioned at its start.
class TempFile {
 public:
  explicit TempFile(const std::string& bytes = "") : file_(std::tmpfile()) {
    if (file_ == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
    std::rewind(file_);
  }
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  std::FILE* get() const { return file_; }
  std::string contents() const {
    std::rewind(file_);
    std::string all;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0) all.append(buf, n);
    return all;
  }

 private:
  std::FILE* file_;
};

std::string unit(unsigned u, bool big_endian) {
  const char high = static_cast<char>(u >> 8);
  const char low = static_cast<char>(u & 0xFF);
  return big_endian ? std::string{high, low} : std::string{low, high};
}

// UTF-16 of every kind that a file may hold, with no line end in it: one-,
// two- and three-byte characters, a pair, both halves of a pair alone, and
// a high half right before a pair.
std::string mixed_units(bool big_endian) {
  std::string s;
  for (unsigned u : {0x41u, 0x00u, 0xE9u, 0x20ACu, 0xD83Du, 0xDE00u, 0xDC00u, 0xD800u, 0xD83Du,
                     0xDE00u, 0xFFFFu, 0xD800u})
    s += unit(u, big_endian);
  return s;
}

// The UTF-8 `text` in UTF-16 as a file holds it, line ends as they are.
std::string file_units(const std::string& text, bool big_endian) {
  std::string s;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned value = n == 1 ? c : c & (0x7Fu >> n);
    for (int k = 1; k < n; ++k)
      value = (value << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (value < 0x10000) {
      s += unit(value, big_endian);
    } else {
      s += unit(0xD800 + ((value - 0x10000) >> 10), big_endian);
      s += unit(0xDC00 + ((value - 0x10000) & 0x3FF), big_endian);
    }
  }
  return s;
}

// Decodes the UTF-16 `raw` (no mark) in reads of `room` bytes.
std::string decode(const std::string& raw, bool big_endian, std::size_t room, int* odd) {
  TempFile file(raw.substr(3));
  Utf16Decoder decoder(file.get(), big_endian, raw.data(), 3 < raw.size() ? 3 : raw.size());
  std::string text;
  std::vector<char> out(room);
  std::size_t n;
  while ((n = decoder.read(out.data(), room)) > 0) text.append(out.data(), n);
  EXPECT_FALSE(decoder.failed());
  *odd = decoder.odd_byte();
  return text;
}

// Encodes `text` in pieces of `piece` bytes.
std::string encode(const std::string& text, bool big_endian, std::size_t piece) {
  Utf16Encoder encoder(big_endian);
  std::string out;
  for (std::size_t at = 0; at < text.size(); at += piece)
    encoder.encode(text.data() + at, std::min(piece, text.size() - at), false, &out);
  encoder.encode(nullptr, 0, true, &out);
  return out;
}

// Every unit comes back as it went in, whatever the sizes of the reads and
// of the pieces written, and wherever a character falls across them.
TEST(Utf16, EveryUnitComesBackWhateverThePieces) {
  for (bool big_endian : {false, true}) {
    std::string raw;
    while (raw.size() < 100000) raw += mixed_units(big_endian);
    for (std::size_t room : {4u, 5u, 7u, 4096u, 65536u}) {
      int odd = 0;
      const std::string text = decode(raw, big_endian, room, &odd);
      EXPECT_EQ(odd, -1);
      for (std::size_t piece : {1u, 2u, 3u, 5u, 65536u})
        ASSERT_EQ(encode(text, big_endian, piece), raw)
            << "big endian " << big_endian << ", room " << room << ", piece " << piece;
    }
  }
}

TEST(Utf16, DecodedText) {
  int odd = 0;
  EXPECT_EQ(decode(unit(0x41, false) + unit(0xD83D, false) + unit(0xDE00, false), false, 64, &odd),
            "A\xF0\x9F\x98\x80");
  // A half of a pair alone keeps its own value, in the three-byte form.
  EXPECT_EQ(decode(unit(0xDC00, true) + unit(0x42, true), true, 64, &odd), "\xED\xB0\x80" "B");
  // An odd last byte is no text, but it is kept.
  EXPECT_EQ(decode(unit(0x41, false) + unit(0x42, false) + "Z", false, 64, &odd), "AB");
  EXPECT_EQ(odd, 'Z');
}

TEST(Utf16, EncodedText) {
  const struct {
    const char* what;
    std::string text;
    std::string want;  // little-endian
  } cases[] = {
      {"line end", "a\n", unit('a', false) + [] {
         std::string e;
         for (const char* c = platform::kLineEnd; *c; ++c) e += unit(static_cast<unsigned char>(*c), false);
         return e;
       }()},
      {"bytes of no sequence are the characters of their number", "\xE9t\xC3",
       unit(0xE9, false) + unit('t', false) + unit(0xC3, false)},
      {"overlong form", "\xC0\x80", unit(0xC0, false) + unit(0x80, false)},
      {"above U+10FFFF", "\xF4\x90\x80\x80",
       unit(0xF4, false) + unit(0x90, false) + unit(0x80, false) + unit(0x80, false)},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {1u, 64u}) EXPECT_EQ(encode(c.text, false, piece), c.want) << c.what;
  }
}

// The lines of a UTF-16 file are those of its text as UTF-8: CR LF one line
// end, a lone CR data, a line across the reader's blocks and one longer
// than a block whole.
TEST(Utf16, LineReaderHandsOutUtf8Lines) {
  const std::string long_line = std::string(70000, 'x') + "\xC3\xA9\n";
  const std::string middle = std::string(40000, 'y') + "\xE2\x82\xAC\r" + "z\n";
  const std::vector<std::string> want = {"\xC3\xA9" "a\tb\n", middle, long_line, "last"};
  std::string utf8 = "\xC3\xA9" "a\tb\r\n" + middle.substr(0, middle.size() - 1) + "\r\n" +
                     long_line + "last";
  for (bool big_endian : {false, true}) {
    std::string raw = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    raw += file_units(utf8, big_endian);
    TempFile file(raw);
    LineReader reader(file.get());
    EXPECT_EQ(reader.encoding(), big_endian ? TextEncoding::kUtf16Be : TextEncoding::kUtf16Le);
    std::vector<std::string> lines;
    std::string line;
    LineReader::Status status;
    while ((status = reader.next(&line)) == LineReader::kLine) lines.push_back(line);
    EXPECT_EQ(status, LineReader::kEnd);
    EXPECT_EQ(lines, want) << "big endian " << big_endian;
  }
}

TEST(Utf16, MarksAreNoText) {
  const struct {
    std::string bytes;
    TextEncoding encoding;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xEF\xBB\xBFName\n", TextEncoding::kUtf8, {"Name\n"}},
      {"\xEF\xBB\xBF", TextEncoding::kUtf8, {}},
      {"\xFF\xFE", TextEncoding::kUtf16Le, {}},
      {std::string("\xFE\xFF\x00" "A", 4), TextEncoding::kUtf16Be, {"A"}},
      {"\xEF\xBB" "x\n", TextEncoding::kBytes, {"\xEF\xBB" "x\n"}},
      {"\xFF", TextEncoding::kBytes, {"\xFF"}},
      {"", TextEncoding::kBytes, {}},
  };
  for (const auto& c : cases) {
    TempFile file(c.bytes);
    LineReader reader(file.get());
    EXPECT_EQ(reader.encoding(), c.encoding) << c.bytes;
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(&line) == LineReader::kLine) lines.push_back(line);
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }
}

// The writer puts the mark first and writes the UTF-8 it is given as UTF-16,
// wherever its blocks cut a character; the odd last byte goes last.
TEST(Utf16, BlockWriterWritesTheInputsEncoding) {
  std::string text;
  while (text.size() < 3 * BlockWriter::kBlockSize) text += "ab\xE2\x82\xAC\xF0\x9F\x98\x80";
  for (bool big_endian : {false, true}) {
    TempFile file;
    BlockWriter writer(file.get());
    writer.begin_text(big_endian ? TextEncoding::kUtf16Be : TextEncoding::kUtf16Le);
    for (std::size_t at = 0; at < text.size(); at += 1000) writer.append(text.substr(at, 1000));
    ASSERT_TRUE(writer.flush('Q'));
    std::fflush(file.get());
    const std::string mark = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    EXPECT_EQ(file.contents(), mark + encode(text, big_endian, text.size()) + "Q");
  }
  TempFile bytes;
  BlockWriter writer(bytes.get());
  writer.begin_text(TextEncoding::kUtf8);
  writer.append(std::string_view("Name\n"));
  ASSERT_TRUE(writer.flush());
  std::fflush(bytes.get());
  EXPECT_EQ(bytes.contents(), "\xEF\xBB\xBFName\n");
}

// The strings of a UTF-16 list file come in pieces that end between
// characters.
TEST(Utf16, ListFilePiecesKeepCharactersWhole) {
  const std::string text = std::string(253, 'a') + "\xC3\xA9" "bc\n";
  TempFile file("\xFF\xFE" + file_units(text, false));
  std::vector<std::string> pieces;
  ASSERT_TRUE(for_each_piece(file.get(), 254, [&](const std::string& p) {
    pieces.push_back(p);
    return true;
  }));
  EXPECT_EQ(pieces, (std::vector<std::string>{std::string(253, 'a'), "\xC3\xA9" "bc\n"}));
}

}  // namespace
