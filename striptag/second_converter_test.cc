/*
 * Checks that SecondConverter gives the same text as converting each block alone and joining the
 * results in order. The blocks are one to kMaxBlocks of the pieces, narrow and wide. One converter
 * serves every group in turn, so its state must carry correctly from one start() and finish() pair
 * to the next.
 */
#include "striptag/second_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "striptag/html_remover.h"
#include "striptag/wide_text.h"

namespace {

// Converts one block the way run() does: folded first when wide, then its markup removed with no
// width and a fresh state, into a buffer of kHtmlOutputFactor bytes per input byte plus one.
std::string removed(std::string block, bool wide) {
  auto* p = reinterpret_cast<unsigned char*>(&block[0]);
  std::size_t size = block.size();
  if (wide) size = fold_wide(p, size);
  std::vector<unsigned char> out(kHtmlOutputFactor * block.size() + 1);
  HtmlRemoverState state;
  const std::size_t n = remove_html(p, size, 0, &state, out.data());
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

// The text of the blocks given, in their order, each converted on its own
// (no line width), narrow and wide, from one block to the most; and the
// thread serves one group after another.
TEST(SecondConverter, TextOfEachBlockInOrder) {
  const std::string pieces[] = {"<p>one</p>", "a  b &nbsp;c", "<b>bold</b>...x",
                                "tail<br>end"};
  // 64 input bytes per block covers the longest piece, 15 characters, or 30 bytes when wide.
  SecondConverter converter(kHtmlOutputFactor * 64);
  for (const bool wide : {false, true}) {
    for (std::size_t count = 1; count <= SecondConverter::kMaxBlocks; ++count) {
      std::vector<std::string> blocks;
      std::string want;
      for (std::size_t k = 0; k < count; ++k) {
        std::string b = pieces[k];
        if (wide) {
          std::string w;
          // Each ASCII character is followed by a zero byte, so "<p>" becomes six bytes, one
          // little-endian UTF-16 unit per character.
          for (const char c : b) w += std::string(1, c) + '\0';
          b = w;
        }
        want += removed(b, wide);
        blocks.push_back(b);
      }
      unsigned char* data[SecondConverter::kMaxBlocks];
      std::size_t sizes[SecondConverter::kMaxBlocks];
      for (std::size_t k = 0; k < count; ++k) {
        data[k] = reinterpret_cast<unsigned char*>(&blocks[k][0]);
        sizes[k] = blocks[k].size();
      }
      converter.start(data, sizes, count, wide);
      std::vector<unsigned char> out(kHtmlOutputFactor * 64 * SecondConverter::kMaxBlocks);
      const std::size_t n = converter.finish(out.data());
      EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), want)
          << (wide ? "wide, " : "") << count << " blocks";
    }
  }
}

}  // namespace
