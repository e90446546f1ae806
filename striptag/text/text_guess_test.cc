#include "striptag/text/text_guess.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/text_conversion_support.h"

namespace {

using namespace std::string_literals;
using text_test::convert;
using text_test::convert_guessing;
using text_test::GuessCounts;

const std::string kPad = "<!--" + std::string(1100, '-') + "-->";

// Pages whose every piece a guess may get wrong: '>' inside attributes,
// comments, scripts, styles, raw and escapable text, CDATA; templates,
// svg and math open across pieces; references, UTF-8 characters and stray
// bytes cut; separators waiting; declarations of the character set late,
// before and after bytes beyond ASCII; encodings no guess is made in.
const std::string kPages[] = {
    "<p class=\"a>b\" id='c'>x&amp;y&notit;&#x1F600;&#128;</p><!-- c > --!><br/>z",
    "a<script>if(a>b)</scripx><!-- <script> </script> --></script>b<style>p>q{}</style>c",
    "<title>t &gt; </tit></title><xmp>&lt;></xmp><textarea>></textarea>d<plaintext>e>f",
    "<!DOCTYPE html><?pi>?></>e&CounterClockwiseContourIntegral;f&nbsp;\xC2\xA0g>h",
    "caf\xC3\xA9> \xF0\x9F\x98\x80 >\xE6\x97\xA5 stray\xE9\x80> cut\xE2\x82>",
    "<template><p>a>b</p><template>c></template>d></template>e<table><tr><td>1<td>2</table>",
    "<svg><title>T>t</title><style/>s><text>u</text><![CDATA[v>w]]></svg>x<math><mi>y</mi>"
    "<annotation-xml encoding=text/html><p>z></p></annotation-xml></math>after",
    "<div>one</div> two <span>three</span>\n\n<p>four</p>  five<br>six <b> </b> seven",
    "<meta charset=windows-1252><p>\xE9t\xE9 > caf\xE9</p><p>\x80\x99</p>",
    "<p>caf\xC3\xA9</p>" + kPad + "<meta charset=windows-1252><p>\xE9>",
    "<p>x</p>" + kPad + "<meta charset=koi8-r><p>\xF0\xD2>",
    "a\xE9" + kPad + "<meta charset=utf-8>b>c",
    "caf\xC3\xA9" + kPad + "<meta charset=utf-8>\xC3>",
    kPad + "<svg><meta charset=koi8-r></svg>\xF0>",
    "<meta charset=koi8-r><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>>",
    "\xFF\xFE<\0b\0>\0=\xD8\0\xDE \0\xE9\0"s,
    "<p>" + std::string(300, 'w') + "<!--" + std::string(200, '>') + "-->" +
        std::string(100, 'x') + "</p>",
};

// Converted with guesses, in every cut and group tried, a page gives the
// text of one conversion from its start: where a guess is right it is
// taken over, where it is not the piece is converted again. (Guesses are
// made once the head is read: each page comes also after a head of
// blanks, and with its own declaration before such a head.)
TEST(TextGuess, GuessedPiecesGiveTheTextOfOneConversion) {
  const std::string head(1100, ' ');
  GuessCounts counts;
  for (const std::string& page : kPages) {
    for (const std::string& file : {page, head + page, head + page + page,
                                    "<meta charset=windows-1252>" + head + page}) {
      const std::string whole = convert(file);
      for (std::size_t piece : {1, 2, 3, 5, 8, 13, 64, 200, 1000}) {
        for (std::size_t group : {2, 3, 8}) {
          ASSERT_EQ(convert_guessing(file, piece, group, &counts), whole)
              << "pieces of " << piece << ", groups of " << group << ": " << file;
        }
      }
    }
  }
  // Both roads were taken.
  EXPECT_GT(counts.taken, 1000u);
  EXPECT_GT(counts.guessed - counts.taken, 1000u);
}

// On an ordinary page the guess meets the conversion at once or after a
// tag or two: every guessed piece is taken over.
TEST(TextGuess, GuessOfAnOrdinaryPageIsTakenOver) {
  std::string page = "<html><head><meta charset=utf-8><title>T</title></head><body>";
  for (int i = 0; i < 3000; ++i)
    page += "<p>word <b>bold</b> and &amp; caf\xC3\xA9 <a href=\"x>y\">link</a></p>\n";
  GuessCounts counts;
  EXPECT_EQ(convert_guessing(page, 4096, 8, &counts), convert(page));
  EXPECT_GT(counts.guessed, 30u);
  EXPECT_EQ(counts.taken, counts.guessed);
}

// Where the conversion stands elsewhere than the guess through the whole
// piece (a long script full of '>'), the guess is not taken over, and the
// piece is converted as if there had been none.
TEST(TextGuess, GuessNeverRightIsNotTakenOver) {
  std::string script;
  for (int i = 0; i < 400; ++i) script += "if (a > b) { c(\"<p>\"); }\n";
  const std::string page = "<p>before</p><script>" + script + "</script><p>after</p>";
  GuessCounts counts;
  EXPECT_EQ(convert_guessing(page, 1024, 4, &counts), convert(page));
  EXPECT_GT(counts.guessed, 3u);
  EXPECT_LT(counts.taken, counts.guessed);
}

// No guess is made where the bytes below 0x80 may be part of a character
// (UTF-16, the legacy multi-byte sets) or the file is read as XML.
TEST(TextGuess, OnlyWhereEveryAsciiByteIsACharacter) {
  struct Case {
    const char* what;
    std::string page;
    bool xml;
    bool may_guess;
  };
  const Case cases[] = {
      {"undeclared", "<p>a</p>", false, true},
      {"UTF-8", "<meta charset=utf-8><p>a</p>", false, true},
      {"windows-1252", "<meta charset=windows-1252><p>a</p>", false, true},
      {"UTF-16", "\xFF\xFE<\0p\0>\0"s, false, false},
      {"Shift_JIS", "<meta charset=shift_jis><p>a</p>", false, false},
      {"XML", "<?xml version='1.0'?><a>b</a>", true, false},
  };
  for (const Case& c : cases) {
    TextConversion conversion;
    if (c.xml) conversion.read_as_xml();
    std::string page = c.page + std::string(2048, ' ');
    std::string out(kTextOutputFactor * page.size() + kTextOutputSlack, '\0');
    conversion.convert(reinterpret_cast<const unsigned char*>(page.data()), page.size(),
                       reinterpret_cast<unsigned char*>(&out[0]));
    EXPECT_EQ(conversion.may_guess(), c.may_guess) << c.what;
  }
}

}  // namespace
