/*
 * Tests the readable-text conversion end to end through text_test::convert(), which returns the
 * text of a page given whole or in blocks of a chosen size. Most tests hold a table of pages and
 * the texts they should give, written with "\n" for line ends; lines() turns these into the
 * system's line end. The groups cover references, tags and comments, raw-text elements, line and
 * blank layout, character sets, svg and math, late declarations, and XML. Several tests convert
 * each page again in small blocks and require the same text, so no state may be lost at a block
 * edge.
 */
#include "striptag/text/text_converter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/path.h"
#include "striptag/text/char_refs.h"
#include "striptag/text/text_tables.h"
#include "tests/text_conversion_support.h"

namespace {

using namespace std::string_literals;
using text_test::convert;

// One page and its expected text. The text leaves out the final line end; it is empty only for a
// page that gives no text at all.
struct Case {
  const char* what;
  std::string page;
  std::string text;  // "\n" for each line end, without the last one
};

// `text` with the system's line end for each "\n".
std::string lines(const std::string& text) {
  std::string out;
  for (const char c : text) {
    // platform::kLineEnd is appended as a string, so a line end of any length replaces the single
    // '\n'.
    if (c == '\n')
      out += platform::kLineEnd;
    else
      out += c;
  }
  return out;
}

void expect_texts(const Case* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    // An empty expectation stays empty, because a page with no text gets no line end either; any
    // other text ends with exactly one line end, which lines() adds here.
    EXPECT_EQ(convert(c.page), c.text.empty() ? c.text : lines(c.text + "\n"));
  }
}

// The named-reference table must hold exactly 2231 entries. Each name must match its recorded
// length and be no longer than kLongestReferenceName. The names must be in strictly increasing
// strcmp order, so no name repeats. Exactly 106 names lack the closing ';'; these are the legacy
// names.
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

// Legacy names match their longest prefix, so '&notit;' reads as '&not' followed by 'it;', while
// '&notin;' matches whole. A numeric reference to zero, a surrogate, or a value past U+10FFFF
// (however many digits) gives the replacement character. A number in 0x80 to 0x9F is remapped
// unless the remapping has no character for it. A no-break space, whether from a reference or raw
// bytes, folds like any other white space.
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

// A quote counts only where an attribute value begins, so a '>' inside a quoted value leaves the
// tag open. A '<' that is not followed by a letter stays text. A doctype ends at its first '>'
// even inside quotes, so part of its quoted id shows as text. An unfinished tag or comment at the
// end of the file gives nothing, while a bare '<' or '</' there stays text.
TEST(TextConversion, TagsCommentsAndDoctypes) {
  const Case cases[] = {
      {"inline tags glue", "a<b>b</b>c<span class=x>d</span>", "abcd"},
      {"quoted '>' in an attribute", "<a title=\"x > y\" alt='<p>'>t</a>", "t"},
      {"quote inside a name is no quote", "<a b\"c=d>t", "t"},
      {"attributes of every shape",
       "a<a href=\"x>\" title='y>' z w = \"v\" u=u>b<br\tclass=\"c\"\n/>c<i k=\"1\"/ j='2'x>d",
       "ab\ncd"},
      {"'=' first begins a name", "<a =\">\">t", "\">t"},
      {"self-closing", "a<br/>b<img src=x />c", "a\nbc"},
      {"upper case", "A<BR>B<P CLASS=X>C</P>", "A\nB\nC"},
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

// The contents of script, style, iframe, noembed, noframes and template are dropped. Title and
// textarea keep tags as text but decode references; xmp and plaintext keep both as written. An end
// tag closes the element only when its whole name matches, in any case; otherwise the cut-short
// tag stays text in its own case. A NUL byte is dropped in plain text but gives the replacement
// character in a title.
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
       "<title>A &amp; <b>B</b></title>x", "A & <b>B</b>\nx"},
      {"title end tag cut short", "<title>a</tit b</titl</title>", "a</tit b</titl"},
      {"no end tag keeps its case", "<title>a</TITLEX></Tit</title>", "a</TITLEX></Tit"},
      {"textarea", "<textarea>&lt;x&gt; <i>y</i></textarea>", "<x> <i>y</i>"},
      {"xmp as written", "<xmp>&amp; <b></xmp>", "&amp; <b>"},
      {"plaintext to the end", "a<plaintext><b>&amp;</plaintext>", "a\n<b>&amp;</plaintext>"},
      {"noscript read as markup", "a<noscript><p>b</p></noscript>", "a\nb"},
      {"template dropped, nested", "a<template>b<template>c</template>d</template>e", "ae"},
      {"unfinished script", "a<script>b", "a"},
      {"NUL in a title", "<title>a\0b</title>"s, "a\xEF\xBF\xBD" "b"},
      {"NUL in text dropped", "a\0b"s, "ab"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

// Every run of white space, including source line ends, becomes one blank, even inside pre. A
// block element ends a line only once, however many nest or follow. No blank survives on either
// side of a line end. Table cells are set apart by a blank, and each row ends a line.
TEST(TextConversion, LinesAndBlanks) {
  const Case cases[] = {
      {"empty page", "", ""},
      {"only markup", "<html><head></head><body></body></html>", ""},
      {"source line ends are blanks", "one\r\ntwo\nthree\tfour\ffive", "one two three four five"},
      {"runs of white space", "  a  \n\n  b  ", "a b"},
      {"blocks end lines, once", "<div><p>a</p></div><div><p>b</p></div>", "a\nb"},
      {"no blank before or after a line end", "a <br> <br> b", "a\nb"},
      {"cells apart by a blank",
       "<table><tr><th>h1<th>h2<tr><td>a</td><td>b</td></tr></table>", "h1 h2\na b"},
      {"list items", "<ul><li>one<li>two</ul>after", "one\ntwo\nafter"},
      {"headings", "<h1>T</h1>x<h6>U</h6>", "T\nx\nU"},
      {"pre folds too", "<pre>\n  a\n   b\n</pre>", "a b"},
      {"html and body are not blocks", "a<body>b<html>c", "abc"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

// Without a declaration a page is read as UTF-8, and each byte that is not part of a valid
// sequence is read alone as windows-1252. This includes the bytes of a sequence cut short by
// another byte or by the end of the file. A declared ISO-8859-1 reads even a valid UTF-8 pair byte
// by byte. In UTF-16, a lone surrogate of either kind and a trailing odd byte each give one
// replacement character.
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
  // The "s" suffix keeps the NUL bytes of the UTF-16 page and of the last page inside the strings.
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
      "<a href=\"x>\" title='y>' z w = \"v\" u=u>b<br\tclass=\"c\"\n/>c<i k=\"1\"/ j='2'x>d",
      // Runs longer than the 32 bytes scanned at a time.
      "one two three four five six seven eight nine ten eleven twelve&amp;thirteen  fourteen"
      "\r\nfifteen <b>sixteen</b> seventeen eighteen nineteen twenty twenty-one twenty-two\xC2"
      "\xA0twenty-three twenty-four twenty-five twenty-six twenty-seven\0twenty-eight",
  };
  for (const std::string& page : pages) {
    const std::string whole = convert(page);
    // Block sizes 1 to 8 put an edge at every offset of each token, reference and multibyte
    // sequence. ASSERT_EQ stops at the first size whose text differs and names both the size and
    // the page.
    for (std::size_t block = 1; block <= 8; ++block) {
      ASSERT_EQ(convert(page, block), whole) << "block " << block << ": " << page;
    }
  }
}

// The character set is declared in the head, which may come in many small
// blocks; a declaration that a block edge cuts still counts.
TEST(TextConversion, HeadInSmallBlocks) {
  // With blocks of 5 bytes, TextConversion::convert() keeps 204 whole blocks and 4 bytes of the
  // 205th as the head before start() runs, then decodes the last byte of that block. The blanks
  // fold away at the start of the line, leaving the one KOI8-R byte's text, and the charset passed
  // back is kLegacy.
  const std::string page = "<meta charset=koi8-r>" + std::string(2000, ' ') + "\xF0";
  TextCharset charset;
  EXPECT_EQ(convert(page, 5, &charset), lines("\xD0\x9F\n"));
  EXPECT_EQ(static_cast<int>(charset.encoding), static_cast<int>(TextEncoding::kLegacy));
}

// A long file, its text larger than one output area: every block's text
// fits the area the conversion promises (checked by the exact allocations
// of text_test::convert under the address sanitizer).
TEST(TextConversion, WorstCaseBlocksFitTheirArea) {
  // Each part hits the output bound at its worst. A declared windows-1252 byte 0x80 gives 3 bytes,
  // and '&nGt;' gives 6 bytes for its 5. Each '<p>' followed by 0x80 gives a line end plus 3
  // bytes. Nothing here is white space, so nothing folds, and the size is the sum per repetition
  // plus one final line end.
  std::string page = "<meta charset=windows-1252>";
  page += std::string(70000, '\x80');
  for (int i = 0; i < 20000; ++i) page += "&nGt;";
  for (int i = 0; i < 20000; ++i) page += "<p>\x80";
  const std::string text = convert(page);
  EXPECT_EQ(text.size(),
            3u * 70000 + 6 * 20000 + (3 + kTextLineEndLength) * 20000 + kTextLineEndLength);
}

// Inside svg and math a tag is read as the tree builder reads it there: a
// self-closing tag is closed, style, script and title are no raw text (but
// at the integration points, where HTML goes on), CDATA is text.
TEST(TextConversion, SvgAndMath) {
  // Only the integration points shown here (svg title, foreignObject, math mi, and annotation-xml
  // with an HTML encoding) read style and script as HTML raw text. A p tag, a font tag with a
  // color attribute, or an end tag of an element outside svg leaves svg, while a bare font tag
  // stays in it. Math tokens run inline; svg title, desc and text are set apart by blanks.
  const Case cases[] = {
      {"self-closing style in svg", "<svg><style/></svg><p>two", "two"},
      {"self-closing script in math", "<math><script/></math>a<p>b", "a\nb"},
      {"self-closing title in svg", "<svg><title/></svg><p>x<b>y</b>", "xy"},
      {"svg style is dropped, read as markup",
       "<svg><style>.a{} <!-- x --></style><text>label</text></svg>", "label"},
      {"svg title, desc and text kept, apart",
       "a<svg><title>Logo</title><desc>The firm</desc><text>AC<tspan>ME</tspan></text></svg>b",
       "a Logo The firm ACME b"},
      {"svg title is an HTML integration point",
       "<svg><title>T<style>x<y</style>U</title></svg>", "TU"},
      {"foreignObject holds HTML",
       "<svg><foreignObject><p>para</p><style>p{}</style></foreignObject><text>t</text></svg>",
       "para\nt"},
      {"math tokens run together", "<math><mi>x</mi><mo>=</mo><mn>2</mn></math>", "x=2"},
      {"math text integration point reads HTML", "<math><mi><style>s</style>x</mi></math>", "x"},
      {"math annotation dropped",
       "<math><semantics><mi>x</mi><annotation encoding=\"application/x-tex\">x^2</annotation>"
       "</semantics></math>",
       "x"},
      {"annotation-xml as HTML reads HTML raw text",
       "<math><annotation-xml encoding=\"text/html\"><style>a</annotation-xml></math>b</style>"
       "</annotation-xml></math>c",
       "c"},
      {"annotation-xml as XML reads markup",
       "<math><annotation-xml><style>a</annotation-xml></math>b</style>c", "bc"},
      {"CDATA is text in svg", "<svg><text><![CDATA[a<b]]]>&amp;</text></svg>", "a<b]&"},
      {"CDATA in svg title", "<svg><title><![CDATA[x]]></title></svg>", "x"},
      {"unfinished CDATA", "<svg><text><![CDATA[a]", "a]"},
      {"a block tag breaks out", "<svg><g><p>out<style>s</style>x", "outx"},
      {"font with color breaks out", "<svg><font color=red><style/>x</style>y", "y"},
      {"font without breaks not", "<svg><font><style/>x</style>y", "xy"},
      {"an end tag outside closes svg", "<div><svg><g></div><style>s</style>t", "t"},
      {"NUL in svg text", "<svg><text>a\0b</text></svg>"s, "a\xEF\xBF\xBD" "b"},
      {"svg inside foreignObject",
       "<svg><foreignObject><svg><style/></svg>x</foreignObject><style/>y</svg>z", "xyz"},
      {"a p inside foreignObject closes at the next block",
       "<svg><foreignObject><p>a<div>b</div></foreignObject><title/>c</svg>", "a\nb\nc"},
      {"template inside foreignObject",
       "<svg><foreignObject><template><p>t</p></template>x</foreignObject><style/>y</svg>",
       "xy"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

// Which elements end a line, are set apart, or run inline follows the
// rendering rules of the HTML standard (its user-agent style sheet).
TEST(TextLayout, LinesFromTheRenderingRules) {
  const char* const lines_[] = {
      "address", "article", "aside",   "blockquote", "caption", "center", "colgroup", "dd",
      "details", "dialog",  "dir",     "div",        "dl",      "dt",     "fieldset", "figcaption",
      "figure",  "footer",  "form",    "h1",         "h2",      "h3",     "h4",       "h5",
      "h6",      "header",  "hgroup",  "legend",     "li",      "listing", "main",    "menu",
      "nav",     "ol",      "optgroup", "option",    "p",       "pre",    "search",   "section",
      "select",
      "summary", "table",   "tbody",   "tfoot",      "thead",   "tr",     "ul"};
  const char* const apart[] = {"button", "marquee", "meter", "progress", "td", "th"};
  const char* const inline_[] = {"a",    "abbr", "b",     "bdi",  "cite", "code",  "data", "del",
                                 "em",   "font", "i",     "ins",  "kbd",  "label", "mark", "q",
                                 "ruby", "s",    "small", "span", "strong", "sub", "sup",  "time",
                                 "u",    "var",  "x-custom", "html", "body", "head"};
  // Each name is wrapped around 'b' between 'a' and 'c'. A line element gives three lines, an
  // apart element gives one line with blanks, and an inline one gives "abc". Html, body and head
  // run inline here.
  for (const char* name : lines_) {
    SCOPED_TRACE(name);
    const std::string n = name;
    EXPECT_EQ(convert("a<" + n + ">b</" + n + ">c"), lines("a\nb\nc\n"));
  }
  for (const char* name : apart) {
    SCOPED_TRACE(name);
    const std::string n = name;
    EXPECT_EQ(convert("a<" + n + ">b</" + n + ">c"), lines("a b c\n"));
  }
  for (const char* name : inline_) {
    SCOPED_TRACE(name);
    const std::string n = name;
    EXPECT_EQ(convert("a<" + n + ">b</" + n + ">c"), lines("abc\n"));
  }
  // Form is a line element, so the text after it starts a new line. The blank that input adds, and
  // the source blank after it, fall at the start of a line and are dropped.
  const Case cases[] = {
      {"void line ends", "a<br>b<hr>c<col>d", "a\nb\nc\nd"},
      {"input apart", "a<input name=q>b", "a b"},
      {"textarea apart", "Note:<textarea>text</textarea>end", "Note: text end"},
      {"a search form", "<form><input name=q> Suchen</form>Suche", "Suchen\nSuche"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
}

// Declared UTF-8 (or a UTF-8 byte-order mark): a byte that is no part of
// valid UTF-8 gives U+FFFD, one for each maximal subpart.
TEST(TextConversion, DeclaredUtf8) {
  // Each maximal subpart gives one replacement character. A valid lead byte with the valid
  // continuations seen so far is one unit, so 0xE2 0x82 cut by 'x' gives one. 0xED 0xA0, 0xC0 and
  // 0xF4 0x90 are invalid at their second or first byte, so each of their bytes gives its own.
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"lone lead byte", "<meta charset=utf-8>a\xC3" "b", "a" + fffd + "b"},
      {"stray windows-1252 byte", "<meta charset=\"UTF-8\">caf\xE9", "caf" + fffd},
      {"maximal subparts", "\xEF\xBB\xBF\xE2\x82x \xED\xA0\x80 \xC0\xAF \xF4\x90",
       fffd + "x " + fffd + fffd + fffd + " " + fffd + fffd + " " + fffd + fffd},
      {"cut by the end of the file", "\xEF\xBB\xBF" "a\xF0\x9F\x98", "a" + fffd},
      {"valid text unchanged", "\xEF\xBB\xBF" "caf\xC3\xA9 \xF0\x9F\x98\x80",
       "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"declared UTF-16 is UTF-8", "<meta charset=utf-16>\xE9", fffd},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
  // The same cases in blocks of 1 to 5 bytes: a sequence split across blocks must still count as
  // one subpart.
  for (const Case& c : cases) {
    for (std::size_t block = 1; block <= 5; ++block)
      EXPECT_EQ(convert(c.page, block), convert(c.page)) << c.what << ", block " << block;
  }
}

// A meta element past the first 1,024 bytes still decides: the file is read
// again from its start in the set it declares (or read on in it, where the
// text so far reads alike), once; the first declaration counts.
TEST(TextConversion, LateDeclaration) {
  // The pad is a single comment of 1107 bytes, so any meta element after it lies past the first
  // 1024 bytes and is found by the tokenizer, not by the prescan.
  const std::string pad = "<!--" + std::string(1100, '-') + "-->";
  const std::string fffd = "\xEF\xBF\xBD";
  // Text beyond ASCII before a late windows-1252 declaration forces a restart, so the earlier
  // UTF-8 word reads byte by byte. ASCII before a late KOI8-R declaration goes on in KOI8-R. A
  // late UTF-8 declaration after a stray byte restarts, and the stray byte then gives a
  // replacement character; without stray bytes the decoder just switches to declared UTF-8. A set
  // from the head or from a mark is fixed. A meta element ends svg, so its declaration counts.
  const Case cases[] = {
      {"UTF-8 text before a late windows-1252",
       "<p>caf\xC3\xA9</p>" + pad + "<meta charset=windows-1252><p>\xE9",
       "caf\xC3\x83\xC2\xA9\n\xC3\xA9"},
      {"ASCII before a late KOI8-R", "<p>x</p>" + pad + "<meta charset=koi8-r><p>\xF0\xD2",
       "x\n\xD0\x9F\xD1\x80"},
      {"http-equiv", pad + "<meta http-equiv=Content-Type content='text/html; charset=koi8-r'>\xF0",
       "\xD0\x9F"},
      {"late UTF-8 after a stray byte", "a\xE9" + pad + "<meta charset=utf-8>", "a" + fffd},
      {"late UTF-8 without stray bytes", "caf\xC3\xA9" + pad + "<meta charset=utf-8>\xC3",
       "caf\xC3\xA9" + fffd},
      {"the first declaration counts",
       pad + "<meta charset=koi8-r><meta charset=windows-1252>\xF0", "\xD0\x9F"},
      {"an unknown label is passed over",
       pad + "<meta charset=klingon><meta charset=koi8-r>\xF0", "\xD0\x9F"},
      {"the declaration of the head stands",
       "<meta charset=windows-1252>" + pad + "<meta charset=koi8-r>\xF0", "\xC3\xB0"},
      {"a byte-order mark stands", "\xEF\xBB\xBF" + pad + "<meta charset=koi8-r>\xF0", fffd},
      {"not in a comment or an attribute",
       pad + "<!-- <meta charset=koi8-r> --><a title='<meta charset=koi8-r>'>\xF0", "\xC3\xB0"},
      {"meta breaks out of svg", pad + "<svg><meta charset=koi8-r></svg>\xF0", "\xD0\x9F"},
  };
  expect_texts(cases, sizeof cases / sizeof *cases);
  for (const Case& c : cases) {
    // Sizes 1024 and 1025 end the first block exactly at the end of the head or one byte past it;
    // the other sizes cut the late meta element at various places. Every size must give the
    // one-block text.
    for (std::size_t block : {1, 3, 7, 100, 1024, 1025})
      EXPECT_EQ(convert(c.page, block), convert(c.page)) << c.what << ", block " << block;
  }
}

// XML read as readable text (--text with --noxml).
TEST(TextConversion, XmlText) {
  // Each element's tags end a line, once. Only the five XML entities and numeric references are
  // decoded; CDATA is kept as written. The set comes from a mark, from the declared encoding, or
  // from the UTF-16 byte order of a leading '<'; otherwise it is UTF-8, where stray bytes give the
  // replacement character. A meta element declares nothing.
  const struct {
    const char* what;
    std::string file;
    std::string text;
  } cases[] = {
      {"tags end lines, entities decoded",
       "<?xml version=\"1.0\"?><rss><item><title>A &amp; B &lt;p&gt;</title><d>x&#233;&#x20AC;"
       "&apos;&quot;</d></item></rss>",
       "A & B <p>\nx\xC3\xA9\xE2\x82\xAC'\""},
      {"other references as written", "<a>&nbsp; &copy x&bogus</a>", "&nbsp; &copy x&bogus"},
      {"CDATA kept", "<a><![CDATA[<b>&amp;</b> ]]]></a>", "<b>&amp;</b> ]"},
      {"comments, instructions, doctype dropped",
       "<!DOCTYPE a [<!ENTITY e \"]>\">]><!-- c --><?pi x?><a x='>'>t</a>", "t"},
      {"declared encoding", "<?xml version='1.0' encoding='ISO-8859-1'?><a>caf\xE9</a>",
       "caf\xC3\xA9"},
      {"declared KOI8-R", "<?xml version=\"1.0\" encoding=\"koi8-r\"?><a>\xF0</a>", "\xD0\x9F"},
      {"UTF-8 by default, U+FFFD for stray bytes", "<a>caf\xE9</a>", "caf\xEF\xBF\xBD"},
      {"UTF-16LE without a mark", "<\0?\0x\0m\0l\0?\0>\0<\0a\0>\0\xE9\0<\0/\0a\0>\0"s,
       "\xC3\xA9"},
      {"UTF-16BE with a mark", "\xFE\xFF\0<\0a\0>\x04\x40\0<\0/\0a\0>"s, "\xD1\x80"},
      {"a meta element is no declaration", "<m><meta charset='koi8-r'/>\xD0\x9F</m>",
       "\xD0\x9F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Block size 0 and sizes 1 to 4 must all give the same text for each file.
    EXPECT_EQ(convert(c.file, 0, nullptr, true), lines(c.text + "\n"));
    for (std::size_t block = 1; block <= 4; ++block)
      EXPECT_EQ(convert(c.file, block, nullptr, true), lines(c.text + "\n")) << block;
  }
}

}  // namespace
