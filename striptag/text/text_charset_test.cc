/*
 * Checks detect_charset() and charset_for_label() against tables of cases. Each case passes its
 * bytes in as the head of a file and compares the encoding, the byte-order mark length and, for
 * legacy sets, the name with an expected value. The tables establish several rules: a mark wins
 * over any declaration, a declaration counts only where the prescan reads a meta element and only
 * within kCharsetPrescanLength bytes, and a label maps to the set a browser reads it as. Each
 * table runs in a loop under SCOPED_TRACE, so a failure names its case.
 */
#include "striptag/text/text_charset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace std::string_literals;

// The expected outcome of one detection; legacy_name is compared only when it is not null, so
// kUtf8, kUndeclared and k1252 leave the name unchecked.
struct Expect {
  TextEncoding encoding;
  const char* legacy_name;  // for kLegacy
  std::size_t mark_length;
};

// Shorthands with no mark; a case with a byte-order mark spells out its mark_length instead.
constexpr Expect kUtf8{TextEncoding::kUtf8, nullptr, 0};
constexpr Expect kUndeclared{TextEncoding::kUndeclared, nullptr, 0};
constexpr Expect k1252{TextEncoding::kWindows1252, nullptr, 0};

// A legacy set found through a declaration, so its mark length is always zero.
Expect legacy(const char* name) { return Expect{TextEncoding::kLegacy, name, 0}; }

// Uses the whole string as the head. The encodings are compared as int so that gtest can print
// them. When a name is expected, ASSERT_NE stops the check before EXPECT_STREQ could read a null
// pointer.
void expect_charset(const std::string& head, const Expect& e) {
  const TextCharset c =
      detect_charset(reinterpret_cast<const unsigned char*>(head.data()), head.size());
  EXPECT_EQ(static_cast<int>(c.encoding), static_cast<int>(e.encoding));
  EXPECT_EQ(c.mark_length, e.mark_length);
  if (e.legacy_name != nullptr) {
    ASSERT_NE(c.legacy_name, nullptr);
    EXPECT_STREQ(c.legacy_name, e.legacy_name);
  }
}

// The "s" suffix keeps the NUL bytes inside the UTF-16 heads. A mark cut short, a lone first byte
// of one, and an empty head all leave the set undeclared.
TEST(TextCharset, ByteOrderMarkComesFirst) {
  const struct {
    const char* what;
    std::string head;
    Expect expect;
  } cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF<meta charset=koi8-r>x", {TextEncoding::kUtf8, nullptr, 3}},
      {"UTF-16LE mark", "\xFF\xFE<\0p\0"s, {TextEncoding::kUtf16Le, nullptr, 2}},
      {"UTF-16BE mark", "\xFE\xFF\0<\0p"s, {TextEncoding::kUtf16Be, nullptr, 2}},
      {"half a UTF-8 mark", "\xEF\xBB", kUndeclared},
      {"one byte", "\xFF", kUndeclared},
      {"empty file", "", kUndeclared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_charset(c.head, c.expect);
  }
}

// Comments, another tag's attribute value, a processing instruction and a meta element with no
// closing '>' all hide a declaration. A content attribute counts only alongside http-equiv
// Content-Type, in either order. Labels for ISO-8859-1, US-ASCII and latin1 come back as
// kWindows1252 with no legacy name, and a UTF-16 label comes back as kUtf8.
TEST(TextCharset, DeclarationsInTheHead) {
  const struct {
    const char* what;
    std::string head;
    Expect expect;
  } cases[] = {
      {"meta charset", "<html><head><meta charset=\"KOI8-R\">", legacy("KOI8-R")},
      {"unquoted, upper case", "<META CHARSET=shift_jis>", legacy("Shift_JIS")},
      {"label with blanks", "<meta charset=' gb2312 '>", legacy("GBK")},
      {"http-equiv content-type",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">",
       legacy("windows-1251")},
      {"content before http-equiv",
       "<meta content='text/html;charset = \"euc-kr\"' http-equiv=content-type>",
       legacy("EUC-KR")},
      {"content without the pragma", "<meta content=\"text/html; charset=koi8-r\">", kUndeclared},
      {"ISO-8859-1 is windows-1252", "<meta charset=iso-8859-1>", k1252},
      {"US-ASCII is windows-1252", "<meta charset=us-ascii>", k1252},
      {"latin1 is windows-1252", "<meta charset=latin1>", k1252},
      {"declared UTF-16 is UTF-8", "<meta charset=utf-16le>", kUtf8},
      {"unknown label passed over", "<meta charset=klingon><meta charset=koi8-u>",
       legacy("KOI8-U")},
      {"unknown label alone", "<meta charset=klingon>", kUndeclared},
      {"the first declaration wins", "<meta charset=gbk><meta charset=koi8-r>", legacy("GBK")},
      {"inside a comment", "<!-- <meta charset=koi8-r> --><meta charset=big5>", legacy("Big5")},
      {"comment closed by its own dashes", "<!--><meta charset=koi8-r>", legacy("KOI8-R")},
      {"inside another tag's attribute", "<a title='<meta charset=koi8-r>'>", kUndeclared},
      {"metadata is not meta", "<metadata charset=koi8-r>", kUndeclared},
      {"meta with a slash", "<meta/charset=koi8-r>", legacy("KOI8-R")},
      {"in a processing instruction", "<?xml <meta charset=koi8-r> ?>", kUndeclared},
      {"unfinished meta", "<meta charset=koi8-r", kUndeclared},
      {"no declaration", "<html><body>caf\xC3\xA9</body></html>", kUndeclared},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    expect_charset(c.head, c.expect);
  }
}

// The padded head is exactly 1024 bytes, and the meta element's '>' is its last byte. One more
// leading blank pushes that '>' past the searched bytes, so the element is left unfinished and
// nothing is declared.
TEST(TextCharset, OnlyTheFirst1024BytesAreSearched) {
  const std::string meta = "<meta charset=koi8-r>";
  std::string head = std::string(kCharsetPrescanLength - meta.size(), ' ') + meta;
  expect_charset(head, legacy("KOI8-R"));
  expect_charset(" " + head, kUndeclared);
}

TEST(TextCharset, LabelsOfTheSetsTheIssueNames) {
  const struct {
    const char* label;
    Expect expect;
  } cases[] = {
      {"utf8", kUtf8},          {"UTF-8", kUtf8},           {"x-user-defined", k1252},
      {"cp1252", k1252},        {"ascii", k1252},           {"koi8", legacy("KOI8-R")},
      {"sjis", legacy("Shift_JIS")}, {"windows-31j", legacy("Shift_JIS")},
      {"x-gbk", legacy("GBK")}, {"iso-8859-9", legacy("windows-1254")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TextCharset charset;
    // ASSERT_TRUE ends the whole test at the first unknown label, so the checks below never read
    // an unset charset.
    ASSERT_TRUE(charset_for_label(c.label, &charset));
    EXPECT_EQ(static_cast<int>(charset.encoding), static_cast<int>(c.expect.encoding));
    if (c.expect.legacy_name != nullptr) {
      EXPECT_STREQ(charset.legacy_name, c.expect.legacy_name);
    }
  }
  // A label close to a known one and the empty label both name no set and give false.
  TextCharset charset;
  EXPECT_FALSE(charset_for_label("utf-9", &charset));
  EXPECT_FALSE(charset_for_label("", &charset));
}

}  // namespace
