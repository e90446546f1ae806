#include "striptag/markup/xml_remover.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

namespace {

// Runs one block through the remover with an output area of exactly the
// promised size (on the heap, so that an overrun shows under the address
// sanitizer).
std::string strip_block(const std::string& in, int width, XmlRemoverState* state) {
  const std::size_t size = kXmlOutputFactor * in.size();
  std::unique_ptr<unsigned char[]> out(new unsigned char[size == 0 ? 1 : size]);
  const std::size_t n = remove_xml(reinterpret_cast<const unsigned char*>(in.data()), in.size(),
                                   width, state, out.get());
  EXPECT_LE(n, size);
  return std::string(reinterpret_cast<const char*>(out.get()), n);
}

// Converts `in` as a file of blocks of `block` bytes.
std::string strip(const std::string& in, int width = 0, std::size_t block = 65536) {
  XmlRemoverState state;
  std::string text;
  for (std::size_t at = 0; at < in.size(); at += block)
    text += strip_block(in.substr(at, block), width, &state);
  return text;
}

const std::string kBr = "\r\n";

struct Case {
  const char* what;
  std::string in;
  int width;
  std::string want;
};

TEST(XmlRemover, Rules) {
  const std::string text200(200, 'x');
  const Case cases[] = {
      {"names vanish, every tag starts a line", "a<b>c</b>d", 0, "a" + kBr + "c" + kBr + "d"},
      {"attribute text stays on the tag's line", "<p id=\"x\">Text</p>", 0,
       kBr + " id=\"x\"Text" + kBr},
      {"a file that starts with a tag starts with a line break", "<a/>", 0, kBr},
      {"source lines run together", "one\r\ntwo\nthree", 0, "onetwothree"},
      {"no second break after a line feed already written", "<a\n>x<b>", 0,
       kBr + "\nx" + kBr},
      {"entities and tabs are copied", "a &amp;\tb", 0, "a &amp;\tb"},
      {"bytes above the ASCII range are kept", "caf\xc3\xa9", 0, "caf\xc3\xa9"},
      {"a tag after a lone carriage return is text", "a\r<b>c", 0, "a<b>c"},
      {"carriage return and line feed before a tag: a tag", "a\r\n<b>c", 0, "a" + kBr + "c"},
      {"200 bytes in lines of 81", text200, 0,
       std::string(81, 'x') + kBr + std::string(81, 'x') + kBr + std::string(38, 'x')},
      {"width 40: lines of 41", std::string(90, 'x'), 40,
       std::string(41, 'x') + kBr + std::string(41, 'x') + kBr + std::string(8, 'x')},
      {"width 120 is no wider than 80", std::string(90, 'x'), 120,
       std::string(81, 'x') + kBr + std::string(9, 'x')},
      {"an empty tag", "a<>b", 0, "a" + kBr + "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(strip(c.in, c.width), c.want) << c.what;
}

TEST(XmlRemover, AttributeTextBreaksOnlyAfterWhiteSpace) {
  // 79 bytes of text, then a tag whose attribute text passes the limit.
  const std::string in = std::string(79, 'x') + "<t aaaa bbbb cccc>";
  // The tag breaks the text line; its attribute text stays whole.
  EXPECT_EQ(strip(in, 10), std::string(11, 'x') + kBr + std::string(11, 'x') + kBr +
                               std::string(11, 'x') + kBr + std::string(11, 'x') + kBr +
                               std::string(11, 'x') + kBr + std::string(11, 'x') + kBr +
                               std::string(11, 'x') + kBr + "xx" + kBr + " aaaa bbbb " + kBr +
                               "cccc");
}

TEST(XmlRemover, TagCutByTheBlockEdgeIsRemovedWhole) {
  const std::string in = "text<verylongname>after";
  for (std::size_t block = 1; block <= in.size(); ++block)
    EXPECT_EQ(strip(in, 0, block), "text" + kBr + "after") << "block " << block;
}

// The rules, one byte at a time, as plainly as they can be written; the
// remover must give the same bytes for any input cut into any blocks.
std::string reference(const std::string& in, int width, std::size_t block) {
  std::string out;
  std::int64_t column = 0;
  bool in_tag = false;
  auto too_long = [&] { return column > 80 || (width != 0 && column > width); };
  auto line_break = [&] {
    out += "\r\n";
    column = 0;
  };
  auto white = [](unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); };
  for (std::size_t start = 0; start < in.size(); start += block) {
    const std::size_t end = std::min(in.size(), start + block);
    std::size_t i = start;
    bool tag_name = in_tag;
    while (i < end) {
      if (!tag_name) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c != '<') {
          if (c == '\r') {
            ++i;
            if (i == end) break;
            c = static_cast<unsigned char>(in[i]);
            if (c == '\r') continue;
          }
          if (c == '\n') {
            ++i;
            continue;
          }
          out += static_cast<char>(c);
          ++column;
          if (too_long()) line_break();
          ++i;
          continue;
        }
        ++i;
        in_tag = true;
        if (out.empty() || out.back() != '\n') line_break();
      }
      tag_name = false;
      while (i < end && in[i] != '>' && !white(static_cast<unsigned char>(in[i]))) ++i;
      if (i == end) break;
      in_tag = false;
      if (in[i] == '>') {
        ++i;
        if (too_long()) line_break();
        continue;
      }
      while (i < end && in[i] != '>') {
        out += in[i];
        ++column;
        if (too_long() && white(static_cast<unsigned char>(in[i]))) line_break();
        ++i;
      }
      if (i < end) ++i;
    }
  }
  return out;
}

TEST(XmlRemover, MatchesTheByteRulesOnRandomInput) {
  // Dense input in small blocks, and sparse input (long text runs, long
  // tag names and attribute texts) in large ones, where the searches go
  // sixteen bytes at a time.
  const struct {
    const char* alphabet;
    std::size_t max_size;
    std::size_t max_block;
  } kCases[] = {
      {"ab <>/=\"\r\n\t\xe9", 600, 97},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz <>\r\n\t",
       6000, 3000},
  };
  std::mt19937 rng(7);
  for (const auto& c : kCases) {
    const std::string alphabet = c.alphabet;
    for (int round = 0; round < 400; ++round) {
      std::string in(rng() % c.max_size, ' ');
      for (char& ch : in) ch = alphabet[rng() % alphabet.size()];
      const int widths[] = {0, 1, 7, 40, 80, 120};
      const int width = widths[rng() % 6];
      const std::size_t block = 1 + rng() % c.max_block;
      ASSERT_EQ(strip(in, width, block), reference(in, width, block))
          << alphabet.size() << " round " << round << " width " << width << " block " << block;
    }
  }
}

}  // namespace
