/*
 * Tests the decoder that turns text in a named legacy character set into UTF-8. Each decode() call
 * takes input bytes and an output room, writes what fits, returns the number of output bytes and
 * reports through `used` how many input bytes it took. A decoder must be opened on a set name
 * before use. The helper feeds input in slices and carries the untaken bytes forward, so multibyte
 * characters cut between slices are checked on each set.
 */
#include "platform/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Decodes `bytes` whole, the way a caller keeps what waits: the bytes left
// over are given again with the next piece.
std::string decode_in_pieces(platform::CharsetDecoder& decoder, const std::string& bytes,
                             std::size_t piece) {
  std::string text, pending;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    pending += bytes.substr(at, piece);
    for (;;) {
      unsigned char out[64];
      std::size_t used = 0;
      const std::size_t n =
          decoder.decode(reinterpret_cast<const unsigned char*>(pending.data()), pending.size(),
                         out, sizeof out, &used);
      text.append(reinterpret_cast<const char*>(out), n);
      pending.erase(0, used);
      // Stops when nothing was taken (a cut character waits for the next slice) or all is taken;
      // the 64-byte room may need several calls per slice.
      if (used == 0 || pending.empty()) break;
    }
  }
  // A character still cut when the input ends would stay here.
  EXPECT_EQ(pending, "") << "bytes left over at the end";
  return text;
}

// The sets both platforms must read, and what their bytes are.
TEST(CharsetDecoder, DecodesTheLegacySetsOnEveryPlatform) {
  const struct {
    const char* name;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4 x", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 x"},
      {"Shift_JIS", "\x93\xFA\x96\x7B\\a\xB1", "\xE6\x97\xA5\xE6\x9C\xAC\\a\xEF\xBD\xB1"},
      {"GBK", "\xD6\xD0\xCE\xC4" "a", "\xE4\xB8\xAD\xE6\x96\x87" "a"},
      {"windows-1251", "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"Big5", "\xA4\xA4\xA4\xE5", "\xE4\xB8\xAD\xE6\x96\x87"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Slices of 1 and 3 cut multibyte characters; 100 gives each input whole.
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
      platform::CharsetDecoder decoder;
      ASSERT_TRUE(decoder.open(c.name));
      EXPECT_EQ(decode_in_pieces(decoder, c.bytes, piece), c.utf8) << "pieces of " << piece;
    }
  }
}

TEST(CharsetDecoder, UnknownSetsAreRefused) {
  platform::CharsetDecoder decoder;
  EXPECT_FALSE(decoder.open("no-such-set"));
  // Starts nonzero, so the check shows a refused decoder sets it to 0.
  std::size_t used = 1;
  unsigned char out[16];
  EXPECT_EQ(decoder.decode(reinterpret_cast<const unsigned char*>("x"), 1, out, sizeof out, &used),
            0u);
  EXPECT_EQ(used, 0u);
}

// A character cut by the end waits; the room given is never passed.
TEST(CharsetDecoder, CutCharacterWaitsAndRoomHolds) {
  platform::CharsetDecoder decoder;
  ASSERT_TRUE(decoder.open("Shift_JIS"));
  unsigned char out[16];
  std::size_t used = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>("\x93\xFA\x96");
  // Of three bytes, two make one character of 3 UTF-8 bytes; the third waits.
  EXPECT_EQ(decoder.decode(bytes, 3, out, sizeof out, &used), 3u);
  EXPECT_EQ(used, 2u);

  const std::string many(40, 'a');
  unsigned char small[16];
  // 40 ASCII bytes into a 16-byte room: output stops at the room, and one byte in gives one byte
  // out, so n equals used.
  const std::size_t n = decoder.decode(reinterpret_cast<const unsigned char*>(many.data()),
                                       many.size(), small, sizeof small, &used);
  EXPECT_LE(n, sizeof small);
  EXPECT_EQ(n, used);
  EXPECT_GT(used, 0u);
}

}  // namespace
