#include "platform/utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Names as a Windows listing gives them, their UTF-8 form, and back.
TEST(Utf16, NamesRoundTripThroughUtf8) {
  struct Case {
    const char* what;
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII", u"page.htm", "page.htm"},
      {"empty", u"", ""},
      {"Latin-1 range", u"caf\u00e9.htm", "caf\xc3\xa9.htm"},
      {"Polish", u"umow\u0119 handlow\u0105.html", "umow\xc4\x99 handlow\xc4\x85.html"},
      {"Greek", u"\u03b1\u03b2\u03b3", "\xce\xb1\xce\xb2\xce\xb3"},
      {"Chinese", u"\u4e2d\u6587", "\xe4\xb8\xad\xe6\x96\x87"},
      {"outside the BMP (a pair)", u"\U0001d11e.htm", "\xf0\x9d\x84\x9e.htm"},
      {"last code point", u"\U0010ffff", "\xf4\x8f\xbf\xbf"},
      {"U+FFFD itself", u"\ufffd", "\xef\xbf\xbd"},
      {"lone high surrogate", std::u16string{0xD800, u'a'}, "\xed\xa0\x80" "a"},
      {"lone low surrogate", std::u16string{u'a', 0xDFFF}, "a\xed\xbf\xbf"},
      {"low before high: two lone ones", std::u16string{0xDC00, 0xD800},
       "\xed\xb0\x80\xed\xa0\x80"},
      {"high surrogate at the end", std::u16string{u'x', 0xDBFF}, "x\xed\xaf\xbf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf16_to_utf8(c.units.data(), c.units.size()), c.utf8) << c.what;
    EXPECT_EQ(utf8_to_utf16(c.utf8), c.units) << c.what;
    EXPECT_TRUE(is_utf8(c.utf8)) << c.what;
  }
}

// Bytes that are no UTF-8 (a name from an ANSI file, a damaged text): each
// byte that starts no character becomes U+FFFD, and what follows is read on.
TEST(Utf16, BytesThatStartNoCharacterBecomeReplacements) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string units;
  };
  const Case cases[] = {
      {"windows-1252 e-acute", "caf\xe9.htm", u"caf\ufffd.htm"},
      {"stray continuation byte", "a\x80" "b", u"a\ufffdb"},
      {"overlong slash", "\xc0\xaf", u"\ufffd\ufffd"},
      {"overlong three-byte", "\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},
      {"cut short at the end", "ab\xe4\xb8", u"ab\ufffd\ufffd"},
      {"cut short by ASCII", "\xe4\xb8z", u"\ufffd\ufffdz"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"},
      {"lead byte F5", "\xf5\x80", u"\ufffd\ufffd"},
      {"byte FF", "\xff", u"\ufffd"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8_to_utf16(c.bytes), c.units) << c.what;
    EXPECT_FALSE(is_utf8(c.bytes)) << c.what;
  }
}

// A pair written as two three-byte forms (as a careless encoder writes it)
// still gives the pair: the file of that name is found.
TEST(Utf16, PairWrittenAsTwoSurrogateFormsGivesThePair) {
  EXPECT_EQ(utf8_to_utf16("\xed\xa0\xb4\xed\xb4\x9e"), std::u16string(u"\U0001d11e"));
}

}  // namespace
}  // namespace platform
