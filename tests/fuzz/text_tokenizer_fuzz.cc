// Fuzz target: the readable-text conversion driven as the converter drives
// it, block by block.
//
// Input: byte 0 picks the block size; the rest is the file. The file is
// converted twice, in blocks of the chosen size and in one block, each
// block and its output area allocated at exactly their sizes (a read or
// write outside them shows under the address sanitizer). Small blocks put
// the edges inside tags, references, UTF-8 and UTF-16 sequences, a head
// whose character set is not yet known, and "</script". The text must not
// depend on where the edges fall, and must keep the promises of its form.
// A third conversion converts the blocks in groups (of 2 to 5, from byte
// 0's high bits), every block of a group but the first from a guess made
// before the group, as a second thread does: its text must be the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/path.h"
#include "striptag/text/text_converter.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/text_conversion_support.h"

namespace {

constexpr std::size_t kBlockSizes[16] = {1, 2, 3, 4, 5, 7, 8, 13, 31, 64, 255, 1000, 1023, 1025,
                                         4096, 65536};

// One pass; false when the conversion asks to start again (in `*again`).
bool convert_once(const std::uint8_t* file, std::size_t size, std::size_t block,
                  const TextCharset* fixed, std::string* text_out, TextCharset* again) {
  TextConversion conversion;
  if (fixed != nullptr) conversion.fix_charset(*fixed);
  std::string text;
  for (std::size_t at = 0; at < size; at += block) {
    const std::size_t n = size - at < block ? size - at : block;
    std::vector<unsigned char> in(file + at, file + at + n);
    std::vector<unsigned char> out(kTextOutputFactor * n + kTextOutputSlack);
    const std::size_t got = conversion.convert(in.data(), n, out.data());
    fuzz::check(got <= out.size(), "text beyond the output area");
    text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
    if (conversion.wants_restart()) break;
  }
  std::vector<unsigned char> out(kTextOutputSlack);
  const std::size_t got = conversion.finish(out.data());
  fuzz::check(got <= out.size(), "last text beyond its area");
  text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
  if (conversion.wants_restart()) {
    fuzz::check(fixed == nullptr, "a fixed character set asked to start again");
    *again = conversion.restart_charset();
    return false;
  }
  *text_out = text;
  return true;
}

// The text, started again once when a late declaration asks for it.
std::string convert(const std::uint8_t* file, std::size_t size, std::size_t block) {
  std::string text;
  TextCharset again;
  if (!convert_once(file, size, block, nullptr, &text, &again))
    convert_once(file, size, block, &again, &text, &again);
  return text;
}

// Valid UTF-8; lines end in the system's line end; no tab, form feed,
// no-break space, other CR or LF; single blanks only between other
// characters; no empty line; a text with any character ends with a line
// end.
void check_text(const std::string& text) {
  const std::string line_end = platform::kLineEnd;
  std::size_t i = 0;
  bool line_start = true;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (text.compare(i, line_end.size(), line_end) == 0) {
      fuzz::check(!line_start, "empty line");
      i += line_end.size();
      line_start = true;
      continue;
    }
    fuzz::check(c != '\r' && c != '\n' && c != '\t' && c != '\f', "white space that should fold");
    if (c == ' ') {
      fuzz::check(!line_start, "blank at a line's start");
      fuzz::check(i + 1 < text.size() && text[i + 1] != ' ' &&
                      text.compare(i + 1, line_end.size(), line_end) != 0,
                  "blank doubled or before a line end");
    }
    int n = 1;
    if (c >= 0x80) {
      n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
      fuzz::check(n != 0, "invalid UTF-8 lead byte");
      fuzz::check(i + static_cast<std::size_t>(n) <= text.size(), "UTF-8 cut at the end");
      for (int k = 1; k < n; ++k)
        fuzz::check((static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0xC0) ==
                        0x80,
                    "invalid UTF-8 continuation");
      fuzz::check(!(c == 0xC2 && static_cast<unsigned char>(text[i + 1]) == 0xA0),
                  "no-break space kept");
    }
    i += static_cast<std::size_t>(n);
    line_start = false;
  }
  fuzz::check(text.empty() || line_start, "text without its last line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t block = kBlockSizes[data[0] & 15];
  const std::string text = convert(data + 1, size - 1, block);
  check_text(text);
  fuzz::check(text == convert(data + 1, size - 1, 65536), "text depends on the block size");
  const std::size_t group = 2 + ((data[0] >> 4) & 3);
  const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
  fuzz::check(text_test::convert_guessing(file, block, group) == text,
              "text depends on the guesses");
  return 0;
}
