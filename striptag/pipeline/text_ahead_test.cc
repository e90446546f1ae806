#include "striptag/pipeline/text_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/text_conversion_support.h"

namespace {

constexpr std::size_t kBlock = 65536;

// A long page of many kinds of content, each kind many times, so that
// pieces begin in tags, comments, scripts, templates, svg, references and
// characters of several bytes.
std::string long_page(const std::string& head) {
  const std::string parts[] = {
      "<p>Case caf\xC3\xA9 &amp; <b>bold</b> <a href=\"x>y\">link</a></p>\n",
      "<script>if (a > b) { c(\"<p>\"); }</script>",
      "<!-- a comment > with -> and --!> ends -->",
      "<template><p>dropped></p></template><table><tr><td>1<td>2</table>",
      "<svg><title>T>t</title><style/>s><text>u</text></svg>after ",
      "&CounterClockwiseContourIntegral; &#x1F600;\xE6\x97\xA5 <br>",
      "<style>p > q { }</style><textarea>a > b</textarea>",
  };
  std::string page = head;
  for (std::size_t i = 0; page.size() < 40 * kBlock; ++i) page += parts[(i * 7 + i / 3) % 7];
  return page;
}

// The text of `page` converted in groups of `group` blocks of kBlock
// bytes with the second thread; `*restarted` when the conversion asked to
// start again (the text is then what came before).
std::string convert_ahead(TextAhead* ahead, const std::string& page, std::size_t group,
                          bool* restarted) {
  TextConversion conversion;
  std::string text;
  const auto* bytes = reinterpret_cast<const unsigned char*>(page.data());
  std::vector<unsigned char> out(TextAhead::kMaxBlocks * (kTextOutputFactor * kBlock +
                                                          kTextOutputSlack));
  std::size_t at = 0;
  *restarted = false;
  while (at < page.size()) {
    const unsigned char* blocks[TextAhead::kMaxBlocks];
    std::size_t sizes[TextAhead::kMaxBlocks];
    std::size_t count = 0;
    for (; count < group && at < page.size(); ++count) {
      blocks[count] = bytes + at;
      sizes[count] = page.size() - at < kBlock ? page.size() - at : kBlock;
      at += sizes[count];
    }
    std::size_t n = 0;
    if (count > 1 && conversion.may_guess()) {
      ahead->start(blocks, sizes, count, conversion);
      n = ahead->convert(&conversion, out.data());
    } else {
      for (std::size_t k = 0; k < count; ++k)
        n += conversion.convert(blocks[k], sizes[k], out.data() + n);
    }
    text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    if (conversion.wants_restart()) {
      *restarted = true;
      return text;
    }
  }
  const std::size_t n = conversion.finish(out.data());
  text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
  return text;
}

// The two threads give the text of one, whatever the size of the groups;
// one thread serves file after file.
TEST(TextAhead, GivesTheTextOfOneThread) {
  TextAhead ahead(kBlock);
  for (const std::string& head : {std::string("<meta charset=utf-8>"),
                                  std::string("<meta charset=windows-1252>"), std::string()}) {
    const std::string page = long_page(head);
    const std::string expected = text_test::convert(page);
    for (std::size_t group : {2, 3, 8}) {
      bool restarted = false;
      EXPECT_EQ(convert_ahead(&ahead, page, group, &restarted), expected)
          << "groups of " << group << " after " << head;
      EXPECT_FALSE(restarted);
    }
  }
}

// A declaration met late in a group, after bytes that read otherwise in
// it, stops the group there: convert() returns with the second thread
// done, and the thread serves the next file.
TEST(TextAhead, StopsWhereALateDeclarationAsksToStartAgain) {
  TextAhead ahead(kBlock);
  std::string page = long_page("<p>caf\xC3\xA9</p>");
  page.insert(5 * kBlock + 100, "<meta charset=koi8-r>");
  bool restarted = false;
  convert_ahead(&ahead, page, 8, &restarted);
  EXPECT_TRUE(restarted);
  const std::string next = long_page("<meta charset=utf-8>");
  EXPECT_EQ(convert_ahead(&ahead, next, 8, &restarted), text_test::convert(next));
}

}  // namespace
