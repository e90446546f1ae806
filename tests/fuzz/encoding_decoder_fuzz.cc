// Fuzz target: the decoder of the web's encodings, fed block by block as
// the readable-text conversion feeds it.
//
// Input: byte 0 picks the encoding (its low six bits, modulo the number of
// encodings; UTF-8, which the decoder does not read, becomes gb18030) and,
// with its top two bits, the block size; the rest is the stream. The stream
// is decoded twice: in blocks of the chosen size, each written to an area
// of exactly the decoder's least room, and in one block with a large area;
// every block and area is allocated at its exact size (a read or write
// outside shows under the address sanitizer). The text must not depend on
// the blocks, must be valid UTF-8 without surrogates, and must stay within
// three bytes of text for each byte of input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "striptag/text/encoding_decoder.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

constexpr std::size_t kBlockSizes[4] = {1, 3, 64, 65536};

std::string decode(WebEncoding encoding, const std::uint8_t* data, std::size_t size,
                   std::size_t block, std::size_t room) {
  EncodingDecoder decoder;
  fuzz::check(decoder.start(encoding), "an encoding the decoder refuses");
  std::string text;
  std::vector<unsigned char> out(room);
  for (std::size_t at = 0; at < size; at += block) {
    const std::size_t n = size - at < block ? size - at : block;
    const std::vector<unsigned char> in(data + at, data + at + n);
    std::size_t done = 0;
    while (done < n) {
      std::size_t used = 0;
      const std::size_t got = decoder.decode(in.data() + done, n - done, out.data(), room, &used);
      fuzz::check(got <= room, "text beyond the room");
      fuzz::check(used <= n - done, "more bytes taken than given");
      fuzz::check(used != 0 || got != 0, "no progress");
      text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
      done += used;
    }
  }
  std::vector<unsigned char> last(EncodingDecoder::kMinRoom);
  const std::size_t got = decoder.finish(last.data());
  fuzz::check(got <= last.size(), "last text beyond its room");
  text.append(last.begin(), last.begin() + static_cast<std::ptrdiff_t>(got));
  return text;
}

// Valid UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
void check_utf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const int n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    fuzz::check(n != 0, "invalid UTF-8 lead byte");
    fuzz::check(i + static_cast<std::size_t>(n) <= text.size(), "UTF-8 cut at the end");
    char32_t point = c & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) {
      const auto t = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      fuzz::check((t & 0xC0) == 0x80, "invalid UTF-8 continuation");
      point = (point << 6) | (t & 0x3F);
    }
    fuzz::check(!(point >= 0xD800 && point <= 0xDFFF), "a surrogate in the text");
    fuzz::check(point <= 0x10FFFF && point >= (n == 2 ? 0x80u : n == 3 ? 0x800u : 0x10000u),
                "overlong or out of range");
    i += static_cast<std::size_t>(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  auto encoding = static_cast<WebEncoding>((data[0] & 63) % kWebEncodingCount);
  if (encoding == WebEncoding::kUtf8) encoding = WebEncoding::kGb18030;
  const std::size_t block = kBlockSizes[data[0] >> 6];
  const std::string text =
      decode(encoding, data + 1, size - 1, block, EncodingDecoder::kMinRoom);
  check_utf8(text);
  fuzz::check(text.size() <= 3 * (size - 1), "more than three bytes of text a byte");
  fuzz::check(text == decode(encoding, data + 1, size - 1, 65536, 8192),
              "text depends on the blocks");
  return 0;
}
