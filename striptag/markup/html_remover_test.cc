/*
 * Tests the HTML remover in three ways: a table of single-block inputs with the text each must
 * give, the column carried in HtmlRemoverState across blocks, and the promised output bound.
 * Generated pages are cut into blocks and run through remove_html, the baseline path and a
 * byte-at-a-time reference remover, and all three must give the same bytes. The vector stop, '>'
 * and plain-span scans of html_scan.h are compared with their portable byte loops at random
 * positions.
 */
#include "striptag/markup/html_remover.h"
#include "striptag/markup/html_scan.h"
#include "tests/reference/html_remover_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs one block through the remover with an output area of exactly the
// promised size, so that an overflow shows under the address sanitizer.
std::string strip(const std::string& in, int width, HtmlRemoverState* state) {
  // The extra byte keeps the area non-empty when the block is empty; the count is still checked
  // against the promised kHtmlOutputFactor * length just below.
  std::vector<unsigned char> out(kHtmlOutputFactor * in.size() + 1);
  const std::size_t n =
      remove_html(reinterpret_cast<const unsigned char*>(in.data()), in.size(), width, state,
                  out.data());
  EXPECT_LE(n, kHtmlOutputFactor * in.size());
  return std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
}

// A fresh state for each call, so every conversion starts at column 0.
std::string strip(const std::string& in, int width = 0) {
  HtmlRemoverState state;
  return strip(in, width, &state);
}

// Cycles through the 26 lower-case letters: for example, alphabet(28) is "a" to "z" followed by
// "ab". No two neighbours are equal and no byte is special, so every byte is plain text and counts
// toward the width.
std::string alphabet(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

struct Case {
  const char* what;
  std::string in;
  int width;
  std::string want;
};

TEST(HtmlRemover, Table) {
  const std::string body200 = alphabet(200);
  // Worked widths: 25 letters at width 10 give 10 letters, CR LF, 10 letters, CR LF, 5 letters. In
  // the take-back case, "a \t \t bcd" first shrinks to "a b", so at width 4 the break comes after
  // "a bc"; the dropped tabs and blanks add nothing to the column.
  const Case cases[] = {
      {"break tag", "A<BR>B", 0, "A\r\nB"},
      {"lower-case break tag", "A<br>B", 0, "A\r\nB"},
      {"paragraph with attribute and close", "<p class=x>Hello</p>", 0, "\r\nHello\r\n"},
      {"bare paragraph", "<P>x", 0, "\r\nx"},
      {"break tag with attributes", "a<br clear=all>b", 0, "a\r\nb"},
      {"break tag cut by the block end", "a<br clear", 0, "a\r\n"},
      {"lower-case bold", "<b>word</b>", 0, "word"},
      {"bold with attributes", "<b class=x>word</b>", 0, "word"},
      {"bare TABLE is in no table", "<TABLE>x", 0, "<TABLE>x"},
      {"TABLE with attributes is dropped", "<table border=1>x</table>", 0, "x"},
      {"DIV prefix covers DIVX", "<DIVX>y</div>", 0, "y"},
      {"unknown tag stays", "<xyz>t</xyz>", 0, "<xyz>t</xyz>"},
      {"script text stays between dropped tags", "<script type=a>f();</script>", 0, "f();"},
      {"dropped tag cut by the block end", "x<b foo", 0, "x"},
      {"entities", "&nbsp;x&amp;y", 0, "x&amp;y"},
      {"entities ignore case", "a&NBSP;&Lt;&gT;&QUOT;b", 0, "ab"},
      {"entity cut by the block end", "a&nbs", 0, "a&nbs"},
      {"three dots", "Wait...", 0, "Wait."},
      {"dot blank dot", "a. .b", 0, "a .b"},
      {"five dashes", "-----", 0, "-"},
      {"ten dashes", "----------", 0, "--"},
      {"eight equal letters", "aaaaaaaa", 0, "aaaa"},
      {"four equal letters stay", "aaaa", 0, "aaaa"},
      {"line feed joins", "one\ntwo", 0, "onetwo"},
      {"carriage return joins", "one\r\ntwo", 0, "onetwo"},
      {"tab joins", "one\ttwo", 0, "onetwo"},
      {"bytes above ASCII vanish", "caf\xE9\x7F!", 0, "caf!"},
      {"row of blanks keeps one", "a   b", 0, "a b"},
      {"three blanks around dropped bytes shrink to one", "a \t \t b", 0, "a b"},
      {"short comment vanishes", "<!-- note -->x", 0, "x"},
      {"long comment leaves its tail", "<!--" + body200 + "-->X", 0,
       body200.substr(150) + "-->X"},
      {"width 10 on 25 letters", alphabet(25), 10,
       "abcdefghij\r\nklmnopqrst\r\nuvwxy"},
      {"width 0 never wraps", alphabet(300), 0, alphabet(300)},
      {"break tag restarts the column", "abcdefgh<br>abcdefghijk", 10,
       "abcdefgh\r\nabcdefghij\r\nk"},
      {"take-back lowers the column", "a \t \t bcd", 4, "a bc\r\nd"},
      {"dropped tag where the break tag's bound stops", "<br " + alphabet(149) + "<b>Z", 0,
       "\r\nZ"},
      {"empty block", "", 10, ""},
  };
  // Each case runs with its own fresh state; c.what names the case that failed.
  for (const Case& c : cases) EXPECT_EQ(strip(c.in, c.width), c.want) << c.what;
}

// Seven letters leave the column at 7. The next block writes three letters to reach 10, inserts CR
// LF, and its last three letters leave the column at 3.
TEST(HtmlRemover, ColumnCarriesAcrossBlocks) {
  HtmlRemoverState state;
  EXPECT_EQ(strip("abcdefg", 10, &state), "abcdefg");
  EXPECT_EQ(state.column, 7);
  EXPECT_EQ(strip("hijklm", 10, &state), "hij\r\nklm");
  EXPECT_EQ(state.column, 3);
}

TEST(HtmlRemover, LooksOnlyInsideTheBlock) {
  // A tag split by the block boundary is text on both sides, and the
  // take-back of three blanks only sees this block's output.
  HtmlRemoverState state;
  EXPECT_EQ(strip("a<B", 0, &state), "a<B");
  EXPECT_EQ(strip(">b", 0, &state), ">b");
  // Only two blanks remain in this block's output, so there is nothing for the three-blank
  // take-back to shrink. The next block starts with a blank that cannot reach back to them, so all
  // three blanks stay across the boundary.
  EXPECT_EQ(strip("x \t ", 0, &state), "x  ");
  EXPECT_EQ(strip(" y", 0, &state), " y");
}

// At width 1 each letter is followed by CR LF: 1000 letters become 3000 bytes, which fills the
// whole 3 * length area. The bound is exact, not generous.
TEST(HtmlRemover, WidthOneFillsTheWholeOutputArea) {
  const std::string in = alphabet(1000);
  const std::string out = strip(in, 1);
  EXPECT_EQ(out.size(), kHtmlOutputFactor * in.size());
  EXPECT_EQ(out.substr(0, 6), "a\r\nb\r\n");
}

// Random blocks built from markup fragments: the output never outgrows its
// area and holds only printable bytes and CR LF pairs.
TEST(HtmlRemover, RandomBlocksStayInBoundsAndPrintable) {
  // Several fragments are cut-off markup ("<BR", "<P ", "<b", "&lt", "<!--"), so tags, comments
  // and entities often stay open until the end of the input.
  const char* pieces[] = {"<",  ">",   "&",     " ",   ".",     "-",    "\t", "\xFF", "a",
                          "Z",  "<BR", "<br>",  "<P ", "</p>",  "<!--", "-->", "&nbsp;",
                          "<b", "<DIV", "     ", "..", "<O:x", "\r\n", "&lt"};
  std::mt19937 rng(12345);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(pieces) / sizeof(pieces[0]) - 1);
  for (int round = 0; round < 300; ++round) {
    std::string in;
    while (in.size() < 400) in += pieces[pick(rng)];
    // Every fourth round has no width; the other rounds use widths 1 to 13 (round % 13 + 1), where
    // breaks come often.
    const int width = round % 4 == 0 ? 0 : round % 13 + 1;
    HtmlRemoverState state;
    const std::string out = strip(in, width, &state);
    for (std::size_t k = 0; k < out.size(); ++k) {
      const unsigned char c = static_cast<unsigned char>(out[k]);
      // A carriage return is only allowed as the first half of a CR LF pair; the pair is checked
      // and then skipped together.
      if (c == '\r') {
        ASSERT_LT(k + 1, out.size());
        EXPECT_EQ(out[k + 1], '\n');
        ++k;
      } else {
        EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << "byte " << int(c) << " in round " << round;
      }
    }
    // With a width, the column left after a block always lies in [0, width), because a break is
    // inserted whenever it reaches width.
    if (width > 0) {
      EXPECT_GE(state.column, 0);
      EXPECT_LT(state.column, width);
    }
  }
}

}  // namespace

namespace {

// Inputs with the density of real pages and every rule's trigger: tags of
// the tables and others, entities, dots, blank runs, runs of equal bytes,
// bytes outside the printable range, upper and lower case.
std::string generated_page(std::mt19937* rng, std::size_t size) {
  static const char* const kPieces[] = {
      "<p>", "</p>", "<BR>", "<br clear=all>", "<b>", "</B>", "<div class=\"x\">", "</div>",
      "<table border=1>", "<TD>", "</td>", "<a href=\"/x\">", "</a>", "<xyz>", "<!-- c -->",
      "&nbsp;", "&lt;", "&amp;", "&", "<", ">", "...", ". .", "..", "  ", "   ", " ",
      "aaaaa", "-----", "xxxx", "\r\n", "\n", "\t", "\xe9", "\xc3\xa9", "\x01",
      "word", "Evidence", "of", "the", "report", "1234", "<SCRIPT type=a>", "</script>",
      "<P ", "<O:p>", "</O:p>", "<Style>", "<IMG src=x>", "<h1>", "</H1>"};
  std::string text;
  while (text.size() < size) text += kPieces[(*rng)() % (sizeof(kPieces) / sizeof(kPieces[0]))];
  // Cutting to the exact size can split the last fragment, so pages often end in the middle of a
  // tag or entity.
  text.resize(size);
  return text;
}

// Cuts `in` into consecutive blocks of `block` bytes (the last one may be shorter) and converts
// them in order, with one state shared across them and one output area sized for a full block.
// Block edges fall at arbitrary points, often inside tags and entities.
std::string convert_with(decltype(&remove_html) remover, const std::string& in, int width,
                         std::size_t block) {
  HtmlRemoverState state;
  std::string text;
  std::vector<unsigned char> out(kHtmlOutputFactor * block);
  for (std::size_t at = 0; at < in.size(); at += block) {
    const std::string part = in.substr(at, block);
    const std::size_t n =
        remover(reinterpret_cast<const unsigned char*>(part.data()), part.size(), width, &state,
                out.data());
    text.append(reinterpret_cast<const char*>(out.data()), n);
  }
  return text;
}

TEST(HtmlRemover, SameBytesAsTheByteAtATimeRemover) {
  std::mt19937 rng(11);
  // -3 stands for a width of zero or less, which never wraps; 1 and 2 make breaks as dense as they
  // can be.
  const int widths[] = {0, -3, 1, 2, 7, 40, 80, 200};
  for (int round = 0; round < 300; ++round) {
    const std::string in = generated_page(&rng, 1 + rng() % 3000);
    const int width = widths[rng() % 8];
    const std::size_t block = 1 + rng() % 700;
    ASSERT_EQ(convert_with(remove_html, in, width, block),
              convert_with(remove_html_reference, in, width, block))
        << "round " << round << " width " << width << " block " << block;
  }
}

// Without a width, runs of text are found through masks of 64 positions:
// long inputs in large blocks cross many mask edges and re-anchorings
// after skipped tags. The masks of the widest unit the processor has and
// those of the baseline unit both.
TEST(HtmlRemover, UnwrappedRemovalOnLargeBlocksMatchesTheByteAtATimeRemover) {
  // The baseline entry point takes no width, so the lambda drops its width argument; this is why
  // the test below compares only width 0.
  const auto baseline = [](const unsigned char* block, std::size_t length, int,
                           HtmlRemoverState* state, unsigned char* out) {
    return remove_html_baseline(block, length, state, out);
  };
  std::mt19937 rng(23);
  for (int round = 0; round < 150; ++round) {
    const std::string in = generated_page(&rng, 1 + rng() % 20000);
    const std::size_t block = 1 + rng() % 9000;
    const std::string want = convert_with(remove_html_reference, in, 0, block);
    ASSERT_EQ(convert_with(remove_html, in, 0, block), want)
        << "round " << round << " block " << block;
    ASSERT_EQ(convert_with(baseline, in, 0, block), want)
        << "baseline unit, round " << round << " block " << block;
  }
}

// The stop and '>' masks of a vector unit against the byte loops, at
// random starts in generated pages (near their ends too).
using MaskFunction = std::uint64_t (*)(const unsigned char*, std::size_t, std::size_t);
// The page is often shorter than base + 64, so the vector functions also take their portable
// fallback here. Past `length`, the stop mask has its bits set and the '>' mask has them clear.
void expect_masks_of_the_byte_loops(MaskFunction stop, MaskFunction close, unsigned seed) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 2000; ++round) {
    const std::string in = generated_page(&rng, 1 + rng() % 300);
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t base = rng() % in.size();
    ASSERT_EQ(stop(p, base, in.size()), stop_mask_portable(p, base, in.size()))
        << "round " << round;
    ASSERT_EQ(close(p, base, in.size()), close_mask_portable(p, base, in.size()))
        << "round " << round;
  }
}

TEST(HtmlRemover, StopMaskOfTheVectorUnitMatchesTheByteLoop) {
  expect_masks_of_the_byte_loops(stop_mask, close_mask, 7);
}

TEST(HtmlRemover, StopMaskOfTheWiderUnitMatchesTheByteLoop) {
#if defined(STRIPTAG_HTML_SCAN_AVX2)
  // Skipped at run time when the processor lacks AVX2. When it has AVX2, remove_html_scans_wider
  // must report true.
  if (!has_avx2()) GTEST_SKIP() << "the processor has no AVX2";
  expect_masks_of_the_byte_loops(stop_mask_avx2, close_mask_avx2, 9);
  EXPECT_TRUE(remove_html_scans_wider());
#else
  GTEST_SKIP() << "this build has no wider unit than the baseline";
#endif
}

TEST(HtmlRemover, PlainSpanOfTheVectorUnitMatchesTheByteLoop) {
  std::mt19937 rng(5);
  for (int round = 0; round < 2000; ++round) {
    const std::string in = generated_page(&rng, 1 + rng() % 200);
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t from = rng() % in.size();
    // `limit` lies in [from, size]: with size 10 and from 4, it runs from 4 to 10. A limit equal
    // to `from` must give back `from`.
    const std::size_t limit = from + rng() % (in.size() - from + 1);
    ASSERT_EQ(plain_span_end(p, from, limit, in.size()),
              plain_span_end_portable(p, from, limit, in.size()))
        << "round " << round;
  }
}

}  // namespace
