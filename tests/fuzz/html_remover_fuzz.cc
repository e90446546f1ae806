// Fuzz target: HTML removal driven as the converter drives it.
//
// Input: byte 0 picks the block size, byte 1 the line width; the rest is
// the file. A file beginning with FF FE is little-endian UTF-16: the mark
// is dropped and every block is folded to single bytes before removal. The
// file is cut into blocks of the chosen size, one HtmlRemoverState is
// carried from block to block, and each block and its output area are
// allocated at exactly their sizes, so that any read or write outside them
// shows under the address sanitizer. Small blocks put the block edges in
// the middle of tags, entities, dot and blank runs. Every block's text is
// also made by the first, byte-at-a-time remover (and, without a width, by
// the baseline vector unit): the three must give the same bytes.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "striptag/markup/html_remover.h"
#include "striptag/markup/wide_text.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/reference/html_remover_reference.h"

namespace {

// The converter's own block comes first; the others sit around the tag
// search bound (150) or are small enough to split every construct.
constexpr std::size_t kBlockSizes[16] = {65536, 1, 2, 3, 4, 5, 7, 8,
                                         13,    64, 149, 150, 151, 256, 1000, 4096};

// No wrapping (0 and below), small widths, ordinary ones and large ones.
constexpr int kWidths[16] = {0, -1, 1, 2, 3, 4, 5, 8, 10, 40, 79, 80, 132, 1000, 65536, INT_MAX};

// The whole text of a file satisfies what the remover promises: only
// printable ASCII and inserted CR LF pairs, no line longer than a positive
// width, and the carried column equal to the length of the last line.
void check_text(const std::string& text, int width, std::int64_t column) {
  std::int64_t line = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if (c == '\r') {
      fuzz::check(k + 1 < text.size() && text[k + 1] == '\n', "CR without LF");
      ++k;
      line = 0;
      continue;
    }
    fuzz::check(c >= 0x20 && c <= 0x7E, "byte that is not printable ASCII");
    ++line;
    if (width > 0) fuzz::check(line <= width, "line longer than the width");
  }
  fuzz::check(column == line, "column differs from the last line's length");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t block_size = kBlockSizes[data[0] & 15];
  const int width = kWidths[data[1] & 15];
  const std::uint8_t* file = data + 2;
  std::size_t left = size - 2;

  bool wide = false;
  if (left >= 2 && file[0] == 0xFF && file[1] == 0xFE) {
    wide = true;
    file += 2;
    left -= 2;
  }

  HtmlRemoverState state;
  HtmlRemoverState reference_state;
  HtmlRemoverState baseline_state;
  std::string text;
  while (left > 0) {
    const std::size_t got = left < block_size ? left : block_size;
    std::vector<unsigned char> in(file, file + got);
    file += got;
    left -= got;
    std::size_t length = got;
    if (wide) {
      length = fold_wide(in.data(), got);
      fuzz::check(length <= got, "folding made the block longer");
      // A fresh allocation of the folded length: the tail is no longer
      // part of the block.
      in = std::vector<unsigned char>(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(length));
    }
    std::vector<unsigned char> out(kHtmlOutputFactor * length);
    const std::size_t n = remove_html(in.data(), length, width, &state, out.data());
    fuzz::check(n <= kHtmlOutputFactor * length, "output beyond its area");
    const std::string block_text(reinterpret_cast<const char*>(out.data()), n);
    text += block_text;
    std::vector<unsigned char> other(kHtmlOutputFactor * length);
    const std::size_t r =
        remove_html_reference(in.data(), length, width, &reference_state, other.data());
    fuzz::check(std::string(reinterpret_cast<const char*>(other.data()), r) == block_text,
                "text differs from the byte-at-a-time remover's");
    if (width <= 0) {
      const std::size_t b = remove_html_baseline(in.data(), length, &baseline_state, other.data());
      fuzz::check(std::string(reinterpret_cast<const char*>(other.data()), b) == block_text,
                  "text differs from the baseline unit's");
    }
  }
  check_text(text, width, state.column);
  fuzz::check(reference_state.column == state.column,
              "column differs from the byte-at-a-time remover's");
  return 0;
}
