#include "striptag/text/text_converter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "striptag/text/char_refs.h"
#include "striptag/text/text_tables.h"
#include "tests/text_conversion_support.h"

namespace {

using namespace std::string_literals;
using text_test::convert;

struct Case {
  const char* what;
  std::string page;
  std::string text;  // without the last line end
};

void expect_texts(const Case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(convert(c.page), c.text.empty() ? c.text : c.text + "\r\n");
  }
}

TEST(TextTables, NamedReferencesAreTheStandardsWholeTable) {
  EXPECT_EQ(kNamedReferenceCount, 2231u);
  std::size_t legacy = 0;
  for (std::size_t i = 0; i < kNamedReferenceCount; ++i) {
    const NamedReference& r = kNamedReferences[i];
    ASSERT_EQ(std::strlen(r.name), r.length) << r.name;
    ASSERT_LE(r.length, kLongestReferenceName) << r.name;
    if (r.name[r.length - 1] != ';') ++legacy;
    if (i > 0) {
      ASSERT_LT(std::strcmp(kNamedReferences[i - 1].name, r.name), 0) << r.name;
    }
  }
  EXPECT_EQ(legacy, 106u);
}

TEST(TextConversion, References) {
  const Case cases[] = {
      {"named", "a&amp;b &lt;p&gt; &quot;q&quot;", "a&b <p> \"q\""},
      {"two characters", "&nGt;", "\xE2\x89\xAB\xE2\x83\x92"},
      {"longest name", "&CounterClockwiseContourIntegral;", "\xE2\x88\xB3"},
      {"legacy without ';'", "&amp &copy2024 &eacutex", "& \xC2\xA9" "2024 \xC3\xA9x"},
      {"longest legacy prefix", "&notit; &notin;", "\xC2\xACit; \xE2\x88\x89"},
      {"case matters", "&AMP; &Amp;", "& &Amp;"},
      {"not a name", "&bogus; &; & x &", "&bogus; &; & x &"},
      {"no-break space folds", "a&nbsp;&nbsp;b\xC2\xA0" "c", "a b c"},
      {"decimal and hex", "&#65;&#x42;&#X43;&#0068", "ABCD"},
      {"C1 remap", "&#128;&#x80;&#150;&#x9F;", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x80\x93\xC5\xB8"},
      {"C1 without a character", "&#x81;", "\xC2\x81"},
      {"zero, surrogate, too large",
       "&#0;&#xD800;&#x110000;&#99999999999999;",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"astral", "&#x1F600;", "\xF0\x9F\x98\x80"},
      {"no digits", "&#; &#x; &#xg &#a", "&#; &#x; &#xg &#a"},
      {"reference to white space", "a&#10;&#32;&#9;b", "a b"},
      {"at the end of the file", "x &amp", "x &"},
      {"numeric at the end", "x &#x41", "x A"},
      {"bare '&' at the end", "x &", "x &"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

TEST(TextConversion, TagsCommentsAndDoctypes) {
  const Case cases[] = {
      {"inline tags glue", "a<b>b</b>c<span class=x>d</span>", "abcd"},
      {"quoted '>' in an attribute", "<a title=\"x > y\" alt='<p>'>t</a>", "t"},
      {"quote inside a name is no quote", "<a b\"c=d>t", "t"},
      {"'=' first begins a name", "<a =\">\">t", "\">t"},
      {"self-closing", "a<br/>b<img src=x />c", "a\r\nbc"},
      {"upper case", "A<BR>B<P CLASS=X>C</P>", "A\r\nB\r\nC"},
      {"'<' not before a letter", "1<2 a < b <3 <>", "1<2 a < b <3 <>"},
      {"empty end tag", "a</>b", "ab"},
      {"bogus end tag", "a</ x>b</#>c", "abc"},
      {"comment", "a<!-- <p> -->b", "ab"},
      {"comment of dashes", "a<!---->b<!-- - -- --->c", "abc"},
      {"abrupt comments", "a<!-->b<!--->c", "abc"},
      {"comment ended by --!>", "a<!-- x --!>b", "ab"},
      {"doctype with quoted '>'", "<!DOCTYPE html PUBLIC \"a>b\">c", "b\">c"},
      {"bogus comments", "a<?php x ?>b<!x>c<![CDATA[d]]>e", "abce"},
      {"unfinished tag at the end", "a<div class=", "a"},
      {"unfinished comment", "a<!-- b", "a"},
      {"'<' at the end", "a <", "a <"},
      {"'</' at the end", "a </", "a </"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

TEST(TextConversion, RawTextElements) {
  const Case cases[] = {
      {"script dropped", "a<script>if (a < b) x = '</p>';</script>b", "ab"},
      {"script end needs its name", "a<script>x</scripty></script >b", "ab"},
      {"escaped script", "a<script><!-- </script>b", "ab"},
      {"double-escaped script",
       "a<script><!-- <script> </script> still --> </script>b", "ab"},
      {"escape with '<' and dashes", "a<script><!--<script>--></script>b", "ab"},
      {"style dropped", "a<style>p > a { x: '</b>' }</STYLE>b", "ab"},
      {"iframe, noembed, noframes dropped",
       "a<iframe><p>x</p></iframe>b<noembed>y</noembed>c<noframes>z</noframes>d", "abcd"},
      {"title kept, references decoded, tags not",
       "<title>A &amp; <b>B</b></title>x", "A & <b>B</b>\r\nx"},
      {"title end tag cut short", "<title>a</tit b</titl</title>", "a</tit b</titl"},
      {"textarea", "<textarea>&lt;x&gt; <i>y</i></textarea>", "<x> <i>y</i>"},
      {"xmp as written", "<xmp>&amp; <b></xmp>", "&amp; <b>"},
      {"plaintext to the end", "a<plaintext><b>&amp;</plaintext>", "a\r\n<b>&amp;</plaintext>"},
      {"noscript read as markup", "a<noscript><p>b</p></noscript>", "a\r\nb"},
      {"template dropped, nested", "a<template>b<template>c</template>d</template>e", "ae"},
      {"unfinished script", "a<script>b", "a"},
      {"NUL in a title", "<title>a\0b</title>"s, "a\xEF\xBF\xBD" "b"},
      {"NUL in text dropped", "a\0b"s, "ab"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

TEST(TextConversion, LinesAndBlanks) {
  const Case cases[] = {
      {"empty page", "", ""},
      {"only markup", "<html><head></head><body></body></html>", ""},
      {"source line ends are blanks", "one\r\ntwo\nthree\tfour\ffive", "one two three four five"},
      {"runs of white space", "  a  \n\n  b  ", "a b"},
      {"blocks end lines, once", "<div><p>a</p></div><div><p>b</p></div>", "a\r\nb"},
      {"no blank before or after a line end", "a <br> <br> b", "a\r\nb"},
      {"cells apart by a blank",
       "<table><tr><th>h1<th>h2<tr><td>a</td><td>b</td></tr></table>", "h1 h2\r\na b"},
      {"list items", "<ul><li>one<li>two</ul>after", "one\r\ntwo\r\nafter"},
      {"headings", "<h1>T</h1>x<h6>U</h6>", "T\r\nx\r\nU"},
      {"pre folds too", "<pre>\n  a\n   b\n</pre>", "a b"},
      {"html and body are not blocks", "a<body>b<html>c", "abc"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

TEST(TextConversion, CharacterSets) {
  const Case cases[] = {
      {"UTF-8", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
      {"UTF-8 with a mark", "\xEF\xBB\xBFx", "x"},
      {"stray bytes are windows-1252", "caf\xE9 \x80 \x93x\x94", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
      {"broken sequence", "\xE2\x82x \xED\xA0\x80 \xC0\xAF",
       "\xC3\xA2\xE2\x80\x9Ax \xC3\xAD \xE2\x82\xAC \xC3\x80\xC2\xAF"},
      {"sequence cut by the end", "a\xE6\x97", "a\xC3\xA6\xE2\x80\x94"},
      {"declared ISO-8859-1 reads every byte as windows-1252",
       "<meta charset=iso-8859-1>\xC3\xA9\x80", "\xC3\x83\xC2\xA9\xE2\x82\xAC"},
      {"UTF-16LE", "\xFF\xFE<\0p\0>\0\xE9\0=\xD8\0\xDE"s, "\xC3\xA9\xF0\x9F\x98\x80"},
      {"UTF-16BE", "\xFE\xFF\0<\0b\0>\x04\x40\0<\0/\0b\0>"s, "\xD1\x80"},
      {"UTF-16 lone surrogates and odd byte", "\xFF\xFE" "a\0\x00\xDC" "b\0\x00\xD8" "c\0d"s,
       "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
      {"KOI8-R", "<meta charset=koi8-r>\xF0\xD2\xC9\xD7\xC5\xD4",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {"Shift_JIS, 0x5C a backslash", "<meta charset=shift_jis>\x93\xFA\x96\x7B\\",
       "\xE6\x97\xA5\xE6\x9C\xAC\\"},
      {"GBK", "<meta http-equiv=content-type content='text/html; charset=GB2312'>\xD6\xD0\xCE\xC4",
       "\xE4\xB8\xAD\xE6\x96\x87"},
      {"unknown label: UTF-8 and windows-1252", "<meta charset=klingon>\xC3\xA9\xE9",
       "\xC3\xA9\xC3\xA9"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

// Every kind of token, cut by a block edge at every place: the text is the
// same as when the file is read in one block.
TEST(TextConversion, BlockEdgesAnywhere) {
  const std::string pages[] = {
      "<p class=\"a>b\" id='c'>x&amp;y&notit;&#x1F600;&#128;</p><!-- c --!><br/>z",
      "a<script>if(a<b)</scripx><!-- <script> </script> --></script>b<style>s</style>c",
      "<title>t &amp; </tit</title><xmp>&lt;</xmp><textarea></textarea>d",
      "<!DOCTYPE html><?pi?></>e&CounterClockwiseContourIntegral;f&nbsp;\xC2\xA0g",
      "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE6\x97\xA5 stray\xE9\x80 cut\xE2\x82",
      "\xFF\xFE<\0b\0>\0=\xD8\0\xDE \0\xE9\0"s,
      "<meta charset=koi8-r><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>",
      "<meta charset=shift_jis><td>\x93\xFA\x96\x7B</td>",
      "<template><p>a</p></template><table><tr><td>1<td>2</table>",
  };
  for (const std::string& page : pages) {
    const std::string whole = convert(page);
    for (std::size_t block = 1; block <= 8; ++block) {
      ASSERT_EQ(convert(page, block), whole) << "block " << block << ": " << page;
    }
  }
}

// The character set is declared in the head, which may come in many small
// blocks; a declaration that a block edge cuts still counts.
TEST(TextConversion, HeadInSmallBlocks) {
  const std::string page = "<meta charset=koi8-r>" + std::string(2000, ' ') + "\xF0";
  TextCharset charset;
  EXPECT_EQ(convert(page, 5, &charset), "\xD0\x9F\r\n");
  EXPECT_EQ(static_cast<int>(charset.encoding), static_cast<int>(TextEncoding::kLegacy));
}

// A long file, its text larger than one output area: every block's text
// fits the area the conversion promises (checked by the exact allocations
// of text_test::convert under the address sanitizer).
TEST(TextConversion, WorstCaseBlocksFitTheirArea) {
  std::string page = "<meta charset=windows-1252>";
  page += std::string(70000, '\x80');
  for (int i = 0; i < 20000; ++i) page += "&nGt;";
  for (int i = 0; i < 20000; ++i) page += "<p>\x80";
  const std::string text = convert(page);
  EXPECT_EQ(text.size(), 3u * 70000 + 6 * 20000 + 5 * 20000 + 2);
}

}  // namespace
