/*
 * Tests EncodingDecoder by driving it the way a reader would: a helper feeds a stream in blocks of
 * a chosen size into an output area of exactly the given room, calls decode() until each block is
 * taken, then finish(). Cases are decoded whole, byte by byte and in every smaller block size, so
 * a sequence split by any block edge must give the same text. Other tests place sequences across a
 * real 64 KiB edge, hold the room at kMinRoom for every encoding, check that UTF-8 is refused, and
 * compare windows-1252 against a second table. The last test checks label and name lookup in
 * web_encoding.h and that start() accepts each non-UTF-8 encoding.
 */
#include "striptag/text/encoding_decoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "striptag/text/encoding_indexes.h"
#include "striptag/text/text_tables.h"

namespace {

using namespace std::string_literals;

// Used as the "whole" block size: every case here is shorter, so one block holds it all.
constexpr std::size_t kBlock = 64 * 1024;  // the blocks STRIPTAG reads

// Decodes `bytes` as one stream given in blocks of `block` bytes, each
// block's text written to an area of exactly `room` bytes (so that a write
// past it shows under the address sanitizer), then ends the stream.
std::string decode(WebEncoding encoding, const std::string& bytes, std::size_t block,
                   std::size_t room = EncodingDecoder::kMinRoom) {
  // A fresh decoder for each call, so no state carries over between runs of the same case.
  EncodingDecoder decoder;
  EXPECT_TRUE(decoder.start(encoding));
  std::string text;
  // Allocated at exactly `room` bytes, not rounded up, so any write past `room` lands outside the
  // vector.
  std::vector<unsigned char> out(room);
  // `at` steps by whole blocks; substr clips the last block to the bytes that remain, so a 5-byte
  // input in blocks of 2 gives pieces of 2, 2 and 1.
  for (std::size_t at = 0; at < bytes.size(); at += block) {
    const std::string piece = bytes.substr(at, block);
    const auto* in = reinterpret_cast<const unsigned char*>(piece.data());
    std::size_t done = 0;
    // One block can take several decode() calls when the room fills; each call resumes at `done`.
    while (done < piece.size()) {
      std::size_t used = 0;
      const std::size_t n = decoder.decode(in + done, piece.size() - done, out.data(), room, &used);
      EXPECT_LE(n, room);
      // A call that takes no input and writes nothing would repeat forever, so the helper reports
      // it and returns the text so far instead of looping.
      EXPECT_TRUE(used != 0 || n != 0) << "no progress";
      if (used == 0 && n == 0) return text;
      text.append(reinterpret_cast<const char*>(out.data()), n);
      // Only `used` moves the position: the decoder keeps any unfinished sequence in its own
      // state, so bytes counted as used are never given again.
      done += used;
    }
  }
  // finish() writes at most kMinRoom bytes, so an area of that exact size shows any overrun.
  std::vector<unsigned char> last(EncodingDecoder::kMinRoom);
  const std::size_t n = decoder.finish(last.data());
  text.append(reinterpret_cast<const char*>(last.data()), n);
  return text;
}

// One row: a label for the trace, the encoding, the input bytes and the UTF-8 text expected.
struct Case {
  const char* what;
  WebEncoding encoding;
  std::string bytes;
  std::string text;  // UTF-8
};

// The smallest inputs that show each rule, with the text the standard's
// decoders give. Each is decoded whole and in blocks of every smaller
// size: a sequence cut by a block's end must come out the same.
TEST(EncodingDecoder, SmallestInputsOfEveryEncoding) {
  // Grouped by encoding; within a group the rows cover a good pair, a bad trail that keeps its
  // ASCII byte, bytes that are errors alone, and a sequence cut by the stream's end.
  const Case cases[] = {
      // GBK and gb18030 (one decoder).
      {"GBK pair", WebEncoding::kGbk, "\xD6\xD0\xCE\xC4" "a", u8"\u4E2D\u6587a"},
      {"GBK lead byte, then '<' kept", WebEncoding::kGbk, "\xB0</title>", u8"\uFFFD</title>"},
      {"GBK lead byte, then a digit is no pair", WebEncoding::kGbk, "\xB0" "1<", u8"\uFFFD1<"},
      {"GBK user-defined area", WebEncoding::kGbk, "\xAA\xA1\xA2\xE3", u8"\uE000\u20AC"},
      {"GBK trail 0x80, 0x7F no trail", WebEncoding::kGbk, "\x81\x80\x81\x7F",
       u8"\u4E90\uFFFD\u007F"},
      {"gb18030 0x80 is the euro, 0xFF an error", WebEncoding::kGb18030, "\x80\xFF" "a",
       u8"\u20AC\uFFFDa"},
      {"gb18030 four bytes, first range", WebEncoding::kGb18030, "\x81\x30\x81\x30",
       u8"\u0080"},
      {"gb18030 four bytes inside a range", WebEncoding::kGb18030, "\x81\x30\x84\x36",
       u8"\u00A5"},
      {"gb18030 pointer 7457", WebEncoding::kGb18030, "\x81\x35\xF4\x37", u8"\uE7C7"},
      {"gb18030 last pointer of the BMP", WebEncoding::kGb18030, "\x84\x31\xA4\x39",
       u8"\uFFFF"},
      {"gb18030 pointer past the BMP ranges", WebEncoding::kGb18030, "\x84\x31\xA5\x30" "a",
       u8"\uFFFDa"},
      {"gb18030 first supplementary", WebEncoding::kGb18030, "\x90\x30\x81\x30",
       u8"\U00010000"},
      {"gb18030 U+10FFFF, and one past it", WebEncoding::kGb18030,
       "\xE3\x32\x9A\x35\xE3\x32\x9A\x36", u8"\U0010FFFF\uFFFD"},
      {"gb18030 third byte wrong", WebEncoding::kGb18030, "\x81\x30<", u8"\uFFFD0<"},
      {"gb18030 fourth byte wrong: digit kept, third byte leads", WebEncoding::kGb18030,
       "\x81\x30\x81<", u8"\uFFFD0\uFFFD<"},
      {"gb18030 fourth byte wrong, third byte pairs", WebEncoding::kGb18030,
       "\x81\x30\xD6\xD0", u8"\uFFFD0\u4E2D"},
      {"gb18030 cut at the end", WebEncoding::kGb18030, "a\x81\x30\x81", u8"a\uFFFD"},
      // Big5.
      {"Big5 pair", WebEncoding::kBig5, "\xA4\xA4\xA4\xE5", u8"\u4E2D\u6587"},
      {"Big5 lead byte, then '<' kept", WebEncoding::kBig5, "\xA4<", u8"\uFFFD<"},
      {"Big5 A1FE", WebEncoding::kBig5, "\xA1\xFE", u8"\uFF0F"},
      {"Big5 punctuation", WebEncoding::kBig5, "\xA1\x45\xA1\x4E\xA1\xC2\xA1\xC3\xA1\xE3\xA2\x44",
       u8"\u2027\uFE51\u00AF\uFFE3\uFF5E\uFFE5"},
      {"Big5 euro", WebEncoding::kBig5, "\xA3\xE1", u8"\u20AC"},
      {"Big5 Hong Kong codes", WebEncoding::kBig5, "\x87\x40\x88\x40\x8E\x69",
       u8"\u43F0\u31C0\u7BB8"},
      {"Big5 Hong Kong code beyond the BMP", WebEncoding::kBig5, "\x89\x40\x87\x45",
       u8"\U0002A3A9\U00027267"},
      {"Big5 codes of two characters", WebEncoding::kBig5, "\x88\x62\x88\x64\x88\xA3\x88\xA5",
       u8"\u00CA\u0304\u00CA\u030C\u00EA\u0304\u00EA\u030C"},
      {"Big5 0x80 and 0xFF, bad trail 0xFF", WebEncoding::kBig5, "\x80\xFF\xA4\xFF" "a",
       u8"\uFFFD\uFFFD\uFFFDa"},
      {"Big5 cut at the end", WebEncoding::kBig5, "a\xA4", u8"a\uFFFD"},
      // Shift_JIS.
      {"Shift_JIS", WebEncoding::kShiftJis, "\x93\xFA\x96\x7B\\a\xB1",
       u8"\u65E5\u672C\\a\uFF71"},
      {"Shift_JIS lead byte, then '<' kept", WebEncoding::kShiftJis, "\x93<", u8"\uFFFD<"},
      {"Shift_JIS 0x80 itself, 0xA0 and 0xFD errors", WebEncoding::kShiftJis, "\x80\xA0\xFD",
       u8"\u0080\uFFFD\uFFFD"},
      {"Shift_JIS backslash pair", WebEncoding::kShiftJis, "\x81\x5F", u8"\uFF3C"},
      {"Shift_JIS user-defined rows", WebEncoding::kShiftJis, "\xF0\x40\xF9\xFC",
       u8"\uE000\uE757"},
      {"Shift_JIS cut at the end", WebEncoding::kShiftJis, "a\x93", u8"a\uFFFD"},
      // EUC-KR.
      {"EUC-KR", WebEncoding::kEucKr, "\xB0\xA1\x81\x41", u8"\uAC00\uAC02"},
      {"EUC-KR lead byte, then '<' kept", WebEncoding::kEucKr, "\xB0<", u8"\uFFFD<"},
      {"EUC-KR 0x80 and 0xFF", WebEncoding::kEucKr, "\x80\xFF", u8"\uFFFD\uFFFD"},
      // EUC-JP.
      {"EUC-JP", WebEncoding::kEucJp, "\xC6\xFC\xCB\xDC", u8"\u65E5\u672C"},
      {"EUC-JP A1C1 and A1DD", WebEncoding::kEucJp, "\xA1\xC1\xA1\xDD", u8"\uFF5E\uFF0D"},
      {"EUC-JP half-width katakana", WebEncoding::kEucJp, "\x8E\xB1", u8"\uFF71"},
      {"EUC-JP JIS X 0212", WebEncoding::kEucJp, "\x8F\xB0\xA1\x8F\xA2\xAF", u8"\u4E02\u02D8"},
      {"EUC-JP bad pairs keep ASCII", WebEncoding::kEucJp, "\xC6<\x8E<\x8F\xB0<",
       u8"\uFFFD<\uFFFD<\uFFFD<"},
      {"EUC-JP cut at the end", WebEncoding::kEucJp, "\x8F\xB0", u8"\uFFFD"},
      // ISO-2022-JP.
      {"ISO-2022-JP JIS X 0208, back to ASCII", WebEncoding::kIso2022Jp,
       "\x1B$B\x46\x7C\x4B\x5C\x1B(Ba", u8"\u65E5\u672Ca"},
      {"ISO-2022-JP Roman", WebEncoding::kIso2022Jp, "\x1B(J\\~a", u8"\u00A5\u203Ea"},
      {"ISO-2022-JP katakana", WebEncoding::kIso2022Jp, "\x1B(I\x31\x60", u8"\uFF71\uFFFD"},
      {"ISO-2022-JP escape with nothing after it", WebEncoding::kIso2022Jp,
       "\x1B(B\x1B(Ba", u8"\uFFFDa"},
      {"ISO-2022-JP unknown escape read as text", WebEncoding::kIso2022Jp, "\x1B(Zx",
       u8"\uFFFD(Zx"},
      {"ISO-2022-JP shift bytes and high bytes", WebEncoding::kIso2022Jp, "\x0E\x0F\x80",
       u8"\uFFFD\uFFFD\uFFFD"},
      {"ISO-2022-JP escape inside a pair", WebEncoding::kIso2022Jp,
       "\x1B$B\x46\x1B(Ba", u8"\uFFFDa"},
      {"ISO-2022-JP escape cut at the end", WebEncoding::kIso2022Jp, "a\x1B$", u8"a\uFFFD$"},
      {"ISO-2022-JP cut escape's byte leads a pair", WebEncoding::kIso2022Jp,
       "\x1B$B\x1B$", u8"\uFFFD\uFFFD"},
      {"ISO-2022-JP pair cut at the end", WebEncoding::kIso2022Jp, "\x1B$B\x46",
       u8"\uFFFD"},
      // UTF-16.
      {"UTF-16LE", WebEncoding::kUtf16Le, "a\0\xE9\0=\xD8\0\xDE"s, u8"a\u00E9\U0001F600"},
      {"UTF-16BE", WebEncoding::kUtf16Be, "\0a\xD8=\xDE\0"s, u8"a\U0001F600"},
      {"UTF-16 lead surrogate, then a unit", WebEncoding::kUtf16Le, "=\xD8" "a\0"s,
       u8"\uFFFDa"},
      {"UTF-16 two lead surrogates, then the trail", WebEncoding::kUtf16Le,
       "=\xD8=\xD8\0\xDE"s, u8"\uFFFD\U0001F600"},
      {"UTF-16 lone trail surrogate", WebEncoding::kUtf16Be, "\xDC\0\0a"s, u8"\uFFFDa"},
      {"UTF-16 odd byte at the end", WebEncoding::kUtf16Le, "a\0b"s, u8"a\uFFFD"},
      {"UTF-16 lead surrogate and odd byte at the end: one error", WebEncoding::kUtf16Le,
       "=\xD8\x41"s, u8"\uFFFD"},
      // Single-byte sets.
      {"ISO-8859-7 quotes, euro, drachma, ypogegrammeni", WebEncoding::kIso8859_7,
       "\xA1\xA2\xA4\xA5\xAA\xAE", u8"\u2018\u2019\u20AC\u20AF\u037A\uFFFD"},
      {"windows-1255 marks not composed", WebEncoding::kWindows1255, "\xF9\xD1",
       u8"\u05E9\u05C1"},
      {"windows-1258 marks not composed", WebEncoding::kWindows1258, "a\xEC", u8"a\u0301"},
      {"KOI8-R", WebEncoding::kKoi8R, "\xF0\xD2\xC9\xD7\xC5\xD4 x",
       u8"\u041F\u0440\u0438\u0432\u0435\u0442 x"},
      {"KOI8-U", WebEncoding::kKoi8U, "\xA4", u8"\u0454"},
      {"windows-1251", WebEncoding::kWindows1251, "\xCF\xF0\xE8", u8"\u041F\u0440\u0438"},
      {"windows-874 byte without a character", WebEncoding::kWindows874, "\xA1\xDB",
       u8"\u0E01\uFFFD"},
      {"ISO-8859-8-I reads ISO-8859-8's index", WebEncoding::kIso8859_8I, "\xE0", u8"\u05D0"},
      {"IBM866, macintosh", WebEncoding::kIbm866, "\x80", u8"\u0410"},
      {"macintosh", WebEncoding::kMacintosh, "\x80", u8"\u00C4"},
      {"x-mac-cyrillic", WebEncoding::kXMacCyrillic, "\xFF", u8"\u20AC"},
      {"x-user-defined", WebEncoding::kXUserDefined, "a\x80\xFF", u8"a\uF780\uF7FF"},
      // replacement: the whole stream is one error; an empty one nothing.
      {"replacement", WebEncoding::kReplacement, "abc\x80", u8"\uFFFD"},
      {"replacement, empty", WebEncoding::kReplacement, "", ""},
  };
  // Each case runs at least twice (whole and byte by byte), plus once for each block size from 2
  // up to one less than its length.
  for (const Case& c : cases) {
    // Names the failing case in any failure message from the checks below.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.encoding, c.bytes, kBlock), c.text) << "whole";
    EXPECT_EQ(decode(c.encoding, c.bytes, 1), c.text) << "byte by byte";
    // These runs use a room of 64, so a block's output can fill the area and force extra decode()
    // calls within one block.
    for (std::size_t block = 2; block < c.bytes.size(); ++block)
      EXPECT_EQ(decode(c.encoding, c.bytes, block, 64), c.text) << "blocks of " << block;
  }
}

// A sequence cut by the edge of a 64 KiB block at each of its places: the
// state goes over to the next block.
TEST(EncodingDecoder, SequencesAcrossA64KiBBlockEdge) {
  // Each row repeats `filler` until the block edge falls inside `sequence`, then checks only the
  // tail of the text.
  const struct {
    const char* what;
    WebEncoding encoding;
    std::string filler;  // one unit of plain text
    std::string sequence;
    std::string text;
  } cases[] = {
      {"ISO-2022-JP escapes and pair", WebEncoding::kIso2022Jp, "a",
       "\x1B$B\x46\x7C\x1B(Bz", u8"\u65E5z"},
      {"ISO-2022-JP Roman escape", WebEncoding::kIso2022Jp, "a", "\x1B(J\\\x1B(B\\",
       u8"\u00A5\\"},
      {"UTF-16LE surrogate pair", WebEncoding::kUtf16Le, "a\0"s, "=\xD8\0\xDE" "b\0"s,
       u8"\U0001F600b"},
      {"UTF-16BE surrogate pair", WebEncoding::kUtf16Be, "\0a"s, "\xD8=\xDE\0\0b"s,
       u8"\U0001F600b"},
      {"gb18030 four bytes", WebEncoding::kGb18030, "a", "\x90\x30\x81\x30z", u8"\U00010000z"},
      {"GBK lead byte, then '<'", WebEncoding::kGbk, "a", "\xB0<", u8"\uFFFD<"},
      {"Big5 pair", WebEncoding::kBig5, "a", "\xA1\xFE", u8"\uFF0F"},
  };
  // For each case, every split point inside the sequence is tried, from after its first byte to
  // before its last.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // `before` is how many bytes of the sequence come before the edge, so `before` = 1 cuts right
    // after the first byte.
    for (std::size_t before = 1; before < c.sequence.size(); ++before) {
      // The block edge falls `before` bytes into the sequence; the filler
      // before it is plain text of whole units (in UTF-16 the edge then
      // falls between units: half units cut by an edge are in the table
      // above).
      const std::size_t units = (kBlock - before) / c.filler.size();
      // Skips a split that whole filler units cannot reach: with the 2-byte UTF-16 filler and
      // `before` = 1, units = 65535 / 2 = 32767 and 32767 * 2 + 1 = 65535, not 65536, so it is
      // skipped; `before` = 2 gives 32767 * 2 + 2 = 65536 and runs.
      if (units * c.filler.size() + before != kBlock) continue;
      std::string bytes;
      for (std::size_t i = 0; i < units; ++i) bytes += c.filler;
      bytes += c.sequence;
      // Blocks of kBlock put the edge exactly where `before` chose; the 8192-byte room makes the
      // helper split each block's output across several calls.
      const std::string text = decode(c.encoding, bytes, kBlock, 8192);
      ASSERT_GE(text.size(), c.text.size());
      // The sequence's text must close the output, with nothing from the edge left behind it.
      EXPECT_EQ(text.substr(text.size() - c.text.size()), c.text) << "edge after " << before;
      // Each filler unit gives one UTF-8 byte ("a" here in every case), so any lost or extra
      // U+FFFD changes this count.
      EXPECT_EQ(text.size(), units + c.text.size()) << "edge after " << before;
    }
  }
}

// The tightest room the decoder accepts is never passed, whatever the
// bytes (the areas are allocated at exactly that size).
TEST(EncodingDecoder, RoomIsNeverPassed) {
  // Mixed bytes meant to hit every lead, trail and error path of each encoding.
  std::string bytes;
  // Since 37 is odd, i * 37 taken mod 256 runs through all 256 byte values in every 256 steps;
  // 4096 steps cover each value 16 times in a scrambled order.
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 37) & 0xFF);
  // The tail is a run of bytes that in some encodings leaves a sequence open at the stream's end,
  // so finish() also has pending state to write.
  bytes += "\x1B$B\x1B(\x1B$\x1B" "\x81\x30\x81";
  // Walks every WebEncoding by its number, 0 to kWebEncodingCount - 1.
  for (int e = 0; e < kWebEncodingCount; ++e) {
    const auto encoding = static_cast<WebEncoding>(e);
    if (encoding == WebEncoding::kUtf8) continue;
    SCOPED_TRACE(web_encoding_name(encoding));
    // The reference text, decoded with room to spare.
    const std::string whole = decode(encoding, bytes, kBlock, 8192);
    // Blocks of 7 bytes cut sequences at many offsets while the room stays at the minimum; the
    // helper's EXPECT_LE checks each call's output against that room.
    EXPECT_EQ(decode(encoding, bytes, 7, EncodingDecoder::kMinRoom), whole);
  }
}

// start() refuses UTF-8, and decode() after it takes and writes nothing.
TEST(EncodingDecoder, Utf8IsNotReadHere) {
  EncodingDecoder decoder;
  EXPECT_FALSE(decoder.start(WebEncoding::kUtf8));
  unsigned char out[EncodingDecoder::kMinRoom];
  // Starts non-zero so that the check below sees decode() actually set `used` to 0.
  std::size_t used = 1;
  EXPECT_EQ(decoder.decode(reinterpret_cast<const unsigned char*>("a"), 1, out, sizeof out,
                           &used),
            0u);
  EXPECT_EQ(used, 0u);
}

// The two tables of windows-1252, the conversion's own (from Python) and
// the decoder's index, say the same.
TEST(EncodingDecoder, Windows1252AgreesWithTheConversionsTable) {
  // Builds the expected UTF-8 by hand from kWindows1252High for the bytes 0x80 to 0x9F, then
  // decodes the same bytes.
  std::string bytes, expected;
  for (int b = 0x80; b < 0xA0; ++b) {
    bytes += static_cast<char>(b);
    unsigned char utf8[4];
    const char32_t c = kWindows1252High[b - 0x80];
    // Code points below 0x800 take two UTF-8 bytes and the rest three; for example U+20AC gives
    // 0xE0 | 0x2 = 0xE2, 0x80 | (0x82 & 0x3F) = 0x82 and 0x80 | (0xAC & 0x3F) = 0xAC.
    const std::size_t n = c < 0x800 ? 2 : 3;
    if (n == 2) {
      utf8[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
      utf8[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      utf8[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
      utf8[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      utf8[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    expected.append(reinterpret_cast<const char*>(utf8), n);
  }
  // Whole block with the minimum room, so the 32 bytes need several decode() calls.
  EXPECT_EQ(decode(WebEncoding::kWindows1252, bytes, kBlock), expected);
}

// Labels are matched without ASCII case and with space or tab around them, as the " GB_2312-80\t"
// row shows, and several labels share one encoding.
TEST(WebEncoding, LabelsNamesAndIndexes) {
  const struct {
    const char* label;
    WebEncoding encoding;
  } cases[] = {
      {"gb2312", WebEncoding::kGbk},           {" GB_2312-80\t", WebEncoding::kGbk},
      {"gb18030", WebEncoding::kGb18030},       {"iso-8859-1", WebEncoding::kWindows1252},
      {"latin1", WebEncoding::kWindows1252},    {"ascii", WebEncoding::kWindows1252},
      {"x-sjis", WebEncoding::kShiftJis},       {"big5-hkscs", WebEncoding::kBig5},
      {"iso-2022-kr", WebEncoding::kReplacement}, {"hz-gb-2312", WebEncoding::kReplacement},
      {"logical", WebEncoding::kIso8859_8I},    {"visual", WebEncoding::kIso8859_8},
      {"x-mac-ukrainian", WebEncoding::kXMacCyrillic}, {"iso-8859-11", WebEncoding::kWindows874},
      {"iso-8859-9", WebEncoding::kWindows1254}, {"utf-16", WebEncoding::kUtf16Le},
      {"x-user-defined", WebEncoding::kXUserDefined}, {"UTF8", WebEncoding::kUtf8},
  };
  for (const auto& c : cases) {
    // Set to an encoding that differs from most rows, so a lookup that never wrote `found` shows
    // as a mismatch.
    WebEncoding found = WebEncoding::kUtf8;
    ASSERT_TRUE(web_encoding_for_label(c.label, std::strlen(c.label), &found)) << c.label;
    // Compared by name, since WebEncoding values have no printer in the failure message.
    EXPECT_STREQ(web_encoding_name(found), web_encoding_name(c.encoding)) << c.label;
  }
  WebEncoding found;
  // Rejected: empty or all-space labels, unknown or partial names, and a vertical tab, which is
  // not among the spaces trimmed.
  for (const char* unknown : {"", "  ", "utf-9", "iso-8859-1x", "gb2312\v", "latin"})
    EXPECT_FALSE(web_encoding_for_label(unknown, std::strlen(unknown), &found)) << unknown;

  // Every encoding is found by its name, and every single-byte one has its
  // index among the generated ones.
  for (int e = 0; e < kWebEncodingCount; ++e) {
    const auto encoding = static_cast<WebEncoding>(e);
    // web_encoding_name and web_encoding_named must round-trip each encoding back to the same
    // number.
    ASSERT_TRUE(web_encoding_named(web_encoding_name(encoding), &found));
    EXPECT_EQ(static_cast<int>(found), e) << web_encoding_name(encoding);
    EncodingDecoder decoder;
    // start() succeeds for every encoding except UTF-8.
    EXPECT_EQ(decoder.start(encoding), encoding != WebEncoding::kUtf8)
        << web_encoding_name(encoding);
  }
  // web_encoding_named takes names only: "gb2312" is a label (found above) but not a name.
  EXPECT_FALSE(web_encoding_named("gb2312", &found));
}

}  // namespace
