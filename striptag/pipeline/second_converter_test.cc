#include "striptag/pipeline/second_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "striptag/markup/html_remover.h"
#include "striptag/markup/wide_text.h"

namespace {

std::string removed(std::string block, bool wide) {
  auto* p = reinterpret_cast<unsigned char*>(&block[0]);
  std::size_t size = block.size();
  if (wide) size = fold_wide(p, size);
  std::vector<unsigned char> out(kHtmlOutputFactor * block.size() + 1);
  HtmlRemoverState state;
  const std::size_t n = remove_html(p, size, 0, &state, out.data());
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

// The blocks shared, narrow and wide, from one block to the most; the
// caller takes none, one, half or as many as it can from the front and
// converts them itself: its text (the blocks 0, 1, ... it got) and the
// second thread's after it make the text of every block in order. The
// thread serves one list after another.
TEST(SecondConverter, SharedBlocksGiveTheTextOfEachBlockInOrder) {
  const std::string pieces[SecondConverter::kMaxBlocks] = {
      "<p>one</p>", "a  b &nbsp;c", "<b>bold</b>...x", "tail<br>end",
      "xxxxxx y",   "&lt;&gt;",     "<TD>cell</TD>",   "last."};
  SecondConverter converter(kHtmlOutputFactor * 64);
  for (const bool wide : {false, true}) {
    for (std::size_t count = 1; count <= SecondConverter::kMaxBlocks; ++count) {
      for (const std::size_t wanted : {std::size_t{0}, std::size_t{1}, count / 2, count}) {
        std::vector<std::string> blocks;
        std::string want;
        for (std::size_t k = 0; k < count; ++k) {
          std::string b = pieces[k];
          if (wide) {
            std::string w;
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
        std::string got;
        std::size_t k = 0;
        for (std::size_t taken = 0; taken < wanted && converter.take(&k); ++taken) {
          ASSERT_EQ(k, taken) << "blocks are taken from the front in turn";
          std::size_t size = sizes[k];
          if (wide) size = fold_wide(data[k], size);
          std::vector<unsigned char> text(kHtmlOutputFactor * size + 1);
          HtmlRemoverState state;
          const std::size_t n = remove_html(data[k], size, 0, &state, text.data());
          got.append(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        }
        std::vector<unsigned char> out(kHtmlOutputFactor * 64 * SecondConverter::kMaxBlocks);
        const std::size_t n = converter.finish(out.data());
        got.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(got, want) << (wide ? "wide, " : "") << count << " blocks, " << wanted
                             << " wanted by the caller";
      }
    }
  }
}

}  // namespace
