// End-to-end tests of STRIPTAG --text: multilingual pages in every
// character set the conversion reads, converted by the built program (on
// Linux, and under Wine for the Windows build).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using namespace std::string_literals;
using e2e::read_file;
using e2e::run;
using e2e::RunResult;
using e2e::TempDir;
using e2e::write_file;

const std::string kExe = STRIPTAG_EXE;

// `text` with the line end of the program under test for each "\n": the
// copy's line ends.
std::string lines(const std::string& text) { return e2e::nl(text); }

// The multilingual page and its text.
const std::string kPage =
    "<!DOCTYPE html><html><head><title>Caf\xC3\xA9</title><style>p{}</style></head>"
    "<body><p>\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xE2\x80\x94 "
    "na\xC3\xAFve &amp; \xE6\x97\xA5\xE6\x9C\xAC &#x1F600;</p><script>x='<p>'</script>"
    "<table><tr><td>a</td><td>b</td></tr></table></body></html>";
// (Each "\n" a line end.)
const std::string kPageText =
    ("Caf\xC3\xA9\n\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC "
          "\xE2\x80\x94 na\xC3\xAFve & \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80\na b\n");

// `utf8` in UTF-16 of the given byte order, with its mark.
std::string utf16(const std::string& utf8, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  auto put = [&](unsigned u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += little ? lo : hi;
    out += little ? hi : lo;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    unsigned c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

TEST(StriptagText, MultilingualPagesInEveryCharacterSet) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } pages[] = {
      {"utf8.htm", kPage, kPageText},
      {"utf8_mark.htm", "\xEF\xBB\xBF" + kPage, kPageText},
      {"utf16le.htm", utf16(kPage, true), kPageText},
      {"utf16be.htm", utf16(kPage, false), kPageText},
      {"cp1252.htm",
       "<meta charset=windows-1252><title>Caf\xE9</title><p>na\xEFve \x97 \x80 5&nbsp;%</p>",
       "Caf\xC3\xA9\nna\xC3\xAFve \xE2\x80\x94 \xE2\x82\xAC 5 %\n"},
      {"latin1.htm", "<meta charset=ISO-8859-1><p>\xC3\xA9</p>", "\xC3\x83\xC2\xA9\n"},
      {"undeclared.htm", "<p>caf\xE9 and caf\xC3\xA9</p>", "caf\xC3\xA9 and caf\xC3\xA9\n"},
      {"koi8r.htm",
       "<meta charset=\"koi8-r\"><p>\xF0\xD2\xC9\xD7\xC5\xD4, \xCD\xC9\xD2! \xF3\xDF\xC5\xDB\xD8 "
       "\xD6\xC5 \xC5\xDD\xA3 \xDC\xD4\xC9\xC8 \xCD\xD1\xC7\xCB\xC9\xC8 \xC2\xD5\xCC\xCF\xCB.</p>",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80! "
       "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91 "
       "\xD1\x8D\xD1\x82\xD0\xB8\xD1\x85 \xD0\xBC\xD1\x8F\xD0\xB3\xD0\xBA\xD0\xB8\xD1\x85 "
       "\xD0\xB1\xD1\x83\xD0\xBB\xD0\xBE\xD0\xBA.\n"},
      {"shift_jis.htm",
       "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"><p>"
       "\x93\xFA\x96{\x8C\xEA\x82\xCC\x83" "e\x83L\x83X\x83g\x81" "A\x83J\x83^\x83J\x83i\x81" "B"
       "</p>",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9"
       "\xE3\x83\x88\xE3\x80\x81\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A\xE3\x80\x82\n"},
      {"gbk.htm",
       "<meta charset=gbk><p>\xD6\xD0\xCE\xC4\xCE\xC4\xB1\xBE\xA3\xAC\xBC\xF2\xCC\xE5\xD7\xD6"
       "\xA1\xA3</p>",
       "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xEF\xBC\x8C\xE7\xAE\x80\xE4\xBD\x93"
       "\xE5\xAD\x97\xE3\x80\x82\n"},
  };
  TempDir t;
  for (const auto& p : pages) write_file(t / p.name, p.bytes);
  const RunResult r = run(kExe, {"--text", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const auto& p : pages) {
    EXPECT_EQ(read_file(t / (std::string(p.name) + ".ttx")), lines(p.text)) << p.name;
    EXPECT_EQ(read_file(t / p.name), p.bytes) << p.name << ": input unchanged";
  }
}

// The encodings that the two builds once decoded differently (each through
// its system's decoder), read as the WHATWG Encoding Standard reads them:
// the same text from the Linux and the Windows program.
TEST(StriptagText, LegacyEncodingsAsTheStandardDecodesThem) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } pages[] = {
      {"gb2312_lead_before_tag.htm",
       "<meta charset=gb2312><title>\xD6\xD0\xB0</title><p>\xCE\xC4 \xAA\xA1</p>",
       u8"\u4E2D\uFFFD\n\u6587 \uE000\n"},
      {"shift_jis_lead_before_tag.htm", "<meta charset=x-sjis><p>\x93</p>\x96\x7B",
       u8"\uFFFD\n\u672C\n"},
      {"euc_kr_lead_before_tag.htm", "<meta charset=euc-kr><p>\xB0</p>\xB0\xA1",
       u8"\uFFFD\n\uAC00\n"},
      {"big5.htm", "<meta charset=big5><p>\xA1\xFE \x88\x40 \x89\x40 \x88\x62 \xA3\xE1 \xA4<</p>",
       u8"\uFF0F \u31C0 \U0002A3A9 \u00CA\u0304 \u20AC \uFFFD<\n"},
      {"euc_jp.htm", "<meta charset=euc-jp><p>\xA1\xC1\xA1\xDD\xC6\xFC\xCB\xDC</p>",
       u8"\uFF5E\uFF0D\u65E5\u672C\n"},
      {"iso_2022_jp.htm",
       "<meta charset=iso-2022-jp><p>\x1B$B\x46\x7C\x4B\x5C\x1B(B \x1B(J\\\x1B(B</p>",
       u8"\u65E5\u672C \u00A5\n"},
      {"gb18030.htm", "<meta charset=gb18030><p>\x81\x30\x84\x36\x90\x30\x81\x30\x80</p>",
       u8"\u00A5\U00010000\u20AC\n"},
      {"windows_1255.htm", "<meta charset=windows-1255><p>\xF9\xD1</p>", u8"\u05E9\u05C1\n"},
      {"windows_1258.htm", "<meta charset=windows-1258><p>a\xEC</p>", u8"a\u0301\n"},
      {"iso_8859_7.htm", "<meta charset=iso-8859-7><p>\xA1\xCA\xA2 \xA4 \xA5 \xAA</p>",
       u8"\u2018\u039A\u2019 \u20AC \u20AF \u037A\n"},
      {"x_user_defined.htm", "<meta charset=x-user-defined><p>\x80</p>", u8"\u20AC\n"},
      {"replacement.htm", "<meta charset=iso-2022-kr><p>text</p>", u8"\uFFFD\n"},
  };
  TempDir t;
  for (const auto& p : pages) write_file(t / p.name, p.bytes);
  const RunResult r = run(kExe, {"--text", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const auto& p : pages)
    EXPECT_EQ(read_file(t / (std::string(p.name) + ".ttx")), lines(p.text)) << p.name;
}

// Sequences cut by the edges of the 64 KiB blocks the program reads: an
// ISO-2022-JP escape and pair, a UTF-16 surrogate pair, a gb18030
// four-byte code, each cut at another of its bytes at each edge.
TEST(StriptagText, SequencesAcrossBlockEdges) {
  constexpr std::size_t kBlock = 64 * 1024;
  const struct {
    const char* name;
    std::string head;      // declaration or byte-order mark
    std::string filler;    // one unit of 'a'
    std::string sequence;  // cut by each edge
    std::string text;      // of the sequence
  } files[] = {
      {"iso_2022_jp.htm", "<meta charset=iso-2022-jp>", "a", "\x1B$B\x46\x7C\x1B(B",
       u8"\u65E5"},
      {"utf16le.htm", "\xFF\xFE", "a\0"s, "=\xD8\0\xDE"s, u8"\U0001F600"},
      {"utf16be.htm", "\xFE\xFF", "\0a"s, "\xD8=\xDE\0"s, u8"\U0001F600"},
      {"gb18030.htm", "<meta charset=gb18030>", "a", "\x90\x30\x81\x30", u8"\U00010000"},
  };
  TempDir t;
  std::vector<std::string> texts;
  for (const auto& f : files) {
    std::string bytes = f.head, text;
    for (std::size_t edge = 1; edge <= 10; ++edge) {
      // The edge falls `cut` bytes into the sequence (whole units before it).
      std::size_t cut = edge % f.sequence.size();
      if (cut == 0) cut = 1;
      while (bytes.size() + cut < edge * kBlock) {
        bytes += f.filler;
        text += 'a';
      }
      bytes += f.sequence;
      text += f.text;
    }
    write_file(t / f.name, bytes);
    texts.push_back(lines(text + "\n"));
  }
  const RunResult r = run(kExe, {"--text", "-p", t.path()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_TRUE(read_file(t / (std::string(files[i].name) + ".ttx")) == texts[i]) << files[i].name;
}

// With --noxml (or --xml) too, the file is read as XML: its character set
// from its declaration, tags ending lines, entities decoded; in either
// order. Without --text the same feed gets XML removal as before.
TEST(StriptagText, TextWithNoxmlReadsXml) {
  const std::string feed =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE rss>\n<rss><channel>"
      "<title>Caf\xE9 &amp; Bar</title><item><description><![CDATA[<p>5 \x80</p>]]>"
      "</description></item></channel></rss>\n";
  const std::string text = lines("Caf\xC3\xA9 & Bar\n<p>5 \xE2\x82\xAC</p>\n");
  const std::vector<std::vector<std::string>> option_sets = {
      {"--noxml", "--text"}, {"--text", "--xml"}};
  for (const auto& options : option_sets) {
    TempDir t;
    write_file(t / "feed.xml", feed);
    std::vector<std::string> args = options;
    args.push_back("-p");
    args.push_back(t.path());
    const RunResult r = run(kExe, args);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(read_file(t / "feed.xml.ttx"), text) << options.front();
  }
  TempDir t;
  write_file(t / "page.htm", kPage);
  EXPECT_EQ(run(kExe, {"--text", "-p", t.path()}).exit_code, 0);
  EXPECT_EQ(read_file(t / "page.htm.ttx"), lines(kPageText));
  write_file(t / "page.htm", "<p>caf\xC3\xA9 &amp;</p>");
  EXPECT_EQ(run(kExe, {"-p", t.path()}).exit_code, 0);
  EXPECT_EQ(read_file(t / "page.htm.ttx"), "\r\ncaf &amp;\r\n");
}

// A page that declares its character set only far into the file (past
// blocks already written) is converted again from its start in that set:
// the copy holds the second conversion only, also where an older, longer
// copy stood; the input is unchanged.
TEST(StriptagText, LateDeclarationMakesTheCopyAgain) {
  // (Valid UTF-8 at the start: read otherwise in windows-1252.)
  std::string page = "<html><head><title>caf\xC3\xA9</title></head><body>";
  while (page.size() < 300000) page += "<p>line of text</p>\n";
  page += "<meta charset=\"windows-1252\"><p>\x80 end</p>";
  std::string text = "caf\xC3\x83\xC2\xA9\n";
  const std::size_t meta = page.find("<meta");
  for (std::size_t n = page.find("<p>"); n < meta; n = page.find("<p>", n + 1))
    text += "line of text\n";
  text += "\xE2\x82\xAC end\n";
  for (const bool old_copy : {false, true}) {
    TempDir t;
    write_file(t / "late.htm", page);
    if (old_copy) write_file(t / "late.htm.ttx", std::string(900000, 'x'));
    const RunResult r = run(kExe, {"--text", "-p", t.path()});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(read_file(t / "late.htm.ttx"), lines(text)) << old_copy;
    EXPECT_EQ(read_file(t / "late.htm"), page);
  }
}

// A long page is converted on two threads, the later pieces of each group
// from a guess of the state the conversion will be in there: the copy is
// the text of a conversion from the start (each unit of the page gives
// the same lines), with one job and with the default. Also where long
// scripts full of '>' make the guesses miss for a while (the groups there
// are converted on one thread, then guessed again).
TEST(StriptagText, LongPageReadsTheSameOnTwoThreads) {
  const std::string unit =
      "<p>Case caf\xC3\xA9 &amp; <b>bold</b> <a href=\"x>y\">link</a></p>"
      "<script>if (a > b) c('<p>');</script><!-- x > y --><template><p>no</p></template>"
      "<div>t\xE6\x97\xA5 &#x1F600;<svg><title>T</title><style/>s</svg></div>\n";
  const std::string unit_text = "Case caf\xC3\xA9 & bold link\nt\xE6\x97\xA5 \xF0\x9F\x98\x80 T s\n";
  std::string script = "<script>";
  while (script.size() < 1500000) script += "if (a > b) { c('<p>x</p>'); } // > >\n";
  script += "</script>";
  for (const bool scripts : {false, true}) {
    std::string page = "<!DOCTYPE html><meta charset=utf-8>", text;
    while (page.size() < 6000000) {
      for (int i = 0; i < 20000; ++i) {
        page += unit;
        text += unit_text;
      }
      if (scripts) page += script;
    }
    for (const char* jobs : {"--jobs=1", "--jobs=2"}) {
      TempDir t;
      write_file(t / "long.htm", page);
      const RunResult r = run(kExe, {"--text", "-p", t.path(), jobs});
      EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
      EXPECT_TRUE(read_file(t / "long.htm.ttx") == lines(text)) << jobs << " " << scripts;
    }
  }
}

}  // namespace
