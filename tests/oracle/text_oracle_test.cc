// The readable-text conversion against a full HTML5 parser: gumbo builds
// the tree of a page, a walk of the tree writes the text that the tree
// shows through the same layout rules (block elements end lines, cells are
// set apart, script, style and template content goes), and the streaming
// tokenizer must give the same text, whatever the block size. Gumbo is a
// test dependency only (Debian package libgumbo-dev); without it the tests
// skip, saying so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "striptag/text/text_foreign.h"
#include "striptag/text/text_layout.h"
#include "striptag/text/text_tables.h"
#include "tests/text_conversion_support.h"

#ifdef SUITE_HAVE_GUMBO
#include <gumbo.h>
#endif

namespace {

namespace fs = std::filesystem;

#ifdef SUITE_HAVE_GUMBO

// Decodes the UTF-8 that gumbo gives into characters for the sink.
void put_text(const char* text, TextSink& sink) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p != 0) {
    char32_t c = *p;
    int extra = 0;
    if (c >= 0xF0) {
      c &= 0x07;
      extra = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      extra = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      extra = 1;
    }
    ++p;
    for (; extra > 0 && *p != 0; --extra) c = (c << 6) | (*p++ & 0x3F);
    sink.character(c);
  }
}

std::string tag_name(const GumboElement& e) {
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  GumboStringPiece piece = e.original_tag;
  gumbo_tag_from_original_text(&piece);
  std::string name(piece.data, piece.length);
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return name;
}

void walk(const GumboNode* node, TextSink& sink) {
  switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
      for (unsigned i = 0; i < node->v.document.children.length; ++i)
        walk(static_cast<const GumboNode*>(node->v.document.children.data[i]), sink);
      return;
    case GUMBO_NODE_ELEMENT: {
      const std::string name = tag_name(node->v.element);
      bool line = false, apart = false;
      if (node->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) {
        const ForeignKind kind =
            foreign_kind(node->v.element.tag_namespace == GUMBO_NAMESPACE_SVG,
                         reinterpret_cast<const unsigned char*>(name.data()), name.size());
        if (kind.dropped) return;
        apart = kind.apart;
      } else {
        const ElementKind kind = element_kind(name.data(), name.size());
        if (kind.template_ || kind.content == ContentKind::kScript ||
            kind.content == ContentKind::kRawDropped)
          return;
        line = kind.ends_line;
        apart = kind.apart;
      }
      if (line) sink.end_line();
      if (apart) sink.space();
      for (unsigned i = 0; i < node->v.element.children.length; ++i)
        walk(static_cast<const GumboNode*>(node->v.element.children.data[i]), sink);
      if (line) sink.end_line();
      if (apart) sink.space();
      return;
    }
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
      put_text(node->v.text.text, sink);
      return;
    case GUMBO_NODE_TEMPLATE:
    case GUMBO_NODE_COMMENT:
      return;
  }
}

// The text of a UTF-8 page as its tree shows it.
std::string oracle_text(const std::string& page) {
  GumboOutput* tree = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
  std::vector<unsigned char> out(3 * page.size() + 64);
  TextSink sink;
  sink.begin(out.data());
  walk(tree->document, sink);
  sink.finish();
  gumbo_destroy_output(&kGumboDefaultOptions, tree);
  return std::string(out.data(), sink.position());
}

// The first difference of two texts, with some context, for a failure.
[[maybe_unused]] std::string first_difference(const std::string& a, const std::string& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  const std::size_t from = i < 60 ? 0 : i - 60;
  return "at byte " + std::to_string(i) + "\n  tokenizer: ..." + a.substr(from, 120) +
         "\n  tree:      ..." + b.substr(from, 120);
}

#endif  // SUITE_HAVE_GUMBO

// Pages of every construct the tokenizer knows, nested as a careful author
// nests them (the tree builder moves misplaced text, which a stream cannot
// follow, and which these pages do not test).
class PageMaker {
 public:
  explicit PageMaker(unsigned seed) : rng_(seed) {}

  std::string page() {
    out_.clear();
    if (pick(4) != 0) out_ += pick(2) ? "<!DOCTYPE html>\n" : "<!doctype HTML PUBLIC \"a>b\">";
    out_ += "<html><head>";
    if (pick(2)) out_ += "<meta charset=\"utf-8\">";
    out_ += "<title>";
    words(3);
    out_ += "</title>";
    if (pick(2)) out_ += "<style>p > a { content: \"</p>\" } /* <b> */</style>";
    if (pick(2)) script();
    out_ += "</head>\n<body" + attributes() + ">";
    const int blocks = 5 + pick(20);
    for (int i = 0; i < blocks; ++i) block(0);
    out_ += "</body></html>\n";
    return out_;
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  void word() {
    static const char* const kWords[] = {
        "evidence", "the", "café", "naïve", "Straße", "Ελληνικά", "русский", "日本語のテキスト",
        "中文", "한국어", "עברית", "العربية", "😀", "x", "a&b", "1<2", "a < b", "x>y",
        "&amp;", "&amp", "&lt;p&gt;", "&nbsp;", "&notit;", "&notin;", "&copy2024", "&Eacute;",
        "&eacute", "&NotNestedGreaterGreater;", "&CounterClockwiseContourIntegral;", "&nGt;",
        "&#128;", "&#x80;", "&#150;", "&#x1F600;", "&#0;", "&#xD800;", "&#x110000;",
        "&#99999999999;", "&#;", "&#x;", "&#X41;", "&#65", "&bogus;", "& ", "&", "&#x20;",
        "&#10;", "\xC2\xA0", "&;", "&AMP", "&Amp;", "</>", "<3", "<!>", "<?php echo 1 ?>",
        "<!-- note -->", "<!---->", "<!-->", "<!--->", "<!-- a -- b -->", "<!-- x --!>",
        "<!-- <!-- -->", "<![CDATA[ x ]]>", "\xEF\xBF\xBD", "tab\there", "line\nend",
        "cr\r\nlf", "  spaced  ", "\f"};
    const std::size_t n = sizeof kWords / sizeof kWords[0];
    out_ += kWords[pick(static_cast<int>(n))];
    // A named reference picked from the whole table, now and then.
    if (pick(8) == 0) {
      const NamedReference& r = kNamedReferences[rng_() % kNamedReferenceCount];
      out_ += "&";
      out_ += r.name;
      if (pick(3) == 0) out_ += "x";
    }
  }

  void words(int n) {
    for (int i = 0; i < n; ++i) {
      if (i != 0 || pick(3) == 0) out_ += pick(6) == 0 ? "\n  " : " ";
      word();
    }
  }

  std::string attributes() {
    static const char* const kAttrs[] = {
        " class=\"note\"", " id=x", " title='a \"quoted\" > sign'", " data-x=\"<p>&amp;</p>\"",
        " checked", " a=b/c", " =odd", " x = 'y' ", " href=\"?a=1&b=2\"", " style=\"x:y\"/",
        " lang=\"ru\" dir=rtl", " onclick=\"if(a<b){}\"", " ALT=\"big>\"", " a\"b=c"};
    std::string s;
    const int n = pick(3);
    for (int i = 0; i < n; ++i) s += kAttrs[pick(static_cast<int>(sizeof kAttrs / sizeof *kAttrs))];
    return s;
  }

  void script() {
    static const char* const kScripts[] = {
        "if (a < b && c > d) { s = \"</div>\"; }",
        "<!-- x = 1; </script",
        "<!-- <script> var t = '</script>'; </script> still script --> done",
        "document.write('<p>'); // </SCRIPTX>",
        "a <!-- b <script>c</script> d --> e <\\/script>",
        "<!--- --!> x -->",
        "x = '<' + '/script';"};
    const int i = pick(static_cast<int>(sizeof kScripts / sizeof *kScripts));
    out_ += "<script" + attributes() + ">" + kScripts[i] + "</script>";
    // A script left open in its escaped form runs to the next </script>.
    if (i == 1) out_ += " still script --></script>";
  }

  void inline_content(int depth) {
    const int n = 1 + pick(6);
    for (int i = 0; i < n; ++i) {
      const int what = pick(depth > 3 ? 3 : 12);
      if (what < 3) {
        words(1 + pick(5));
      } else if (what < 8) {
        static const char* const kInline[] = {"b",    "i",   "em",  "span", "code", "small",
                                              "abbr", "sub", "kbd", "x-custom", "foo", "q"};
        const char* tag = kInline[pick(static_cast<int>(sizeof kInline / sizeof *kInline))];
        out_ += std::string("<") + (pick(4) == 0 ? upper(tag) : tag) + attributes() + ">";
        inline_content(depth + 1);
        out_ += std::string("</") + tag + ">";
      } else if (what == 8) {
        out_ += pick(2) ? "<br>" : "<BR/>";
      } else if (what == 9) {
        out_ += "<img src=\"a.png\" alt=\"picture\">";
      } else if (what == 10) {
        out_ += "<a href=\"#x\">";
        words(2);
        out_ += "</a>";
      } else {
        script();
      }
    }
  }

  static std::string upper(const char* tag) {
    std::string s(tag);
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
  }

  void block(int depth) {
    const int what = pick(depth > 2 ? 4 : 20);
    switch (what) {
      case 0:
      case 1:
        out_ += "<p" + attributes() + ">";
        inline_content(0);
        if (pick(3)) out_ += "</p>";
        out_ += "\n";
        return;
      case 2:
        out_ += "<h" + std::to_string(1 + pick(6)) + ">";
        inline_content(1);
        out_ += "</h1>";  // any heading end tag ends the open heading
        return;
      case 3:
        inline_content(0);
        return;
      case 4:
      case 5: {
        static const char* const kBlocks[] = {"div", "section", "article", "blockquote",
                                              "header", "footer", "nav", "main"};
        const char* tag = kBlocks[pick(8)];
        out_ += std::string("<") + tag + attributes() + ">";
        const int n = 1 + pick(4);
        for (int i = 0; i < n; ++i) block(depth + 1);
        out_ += std::string("</") + tag + ">";
        return;
      }
      case 6: {
        const bool ordered = pick(2);
        out_ += ordered ? "<ol>" : "<ul>";
        const int n = 1 + pick(5);
        for (int i = 0; i < n; ++i) {
          out_ += "<li>";
          if (pick(3) == 0)
            block(depth + 1);
          else
            inline_content(1);
          if (pick(2)) out_ += "</li>";
        }
        out_ += ordered ? "</ol>" : "</ul>";
        return;
      }
      case 7: {
        out_ += "<table" + attributes() + ">";
        if (pick(2)) {
          out_ += "<caption>";
          words(2);
          out_ += "</caption>";
        }
        const int rows = 1 + pick(4);
        for (int r = 0; r < rows; ++r) {
          out_ += "\n <tr>";
          const int cells = 1 + pick(4);
          for (int c = 0; c < cells; ++c) {
            const char* cell = r == 0 && pick(2) ? "th" : "td";
            out_ += std::string("<") + cell + ">";
            inline_content(1);
            if (pick(2)) out_ += std::string("</") + cell + ">";
          }
          if (pick(2)) out_ += "</tr>";
        }
        out_ += "</table>";
        return;
      }
      case 8:
        out_ += "<pre>\n";
        words(4);
        out_ += "\n   indented\tline\n</pre>";
        return;
      case 9:
        out_ += "<hr>";
        return;
      case 10:
        out_ += "<textarea name=t><b>not a tag</b> &amp; &lt; </textare </textarea>";
        return;
      case 11:
        out_ += "<xmp><b>as written</b> &amp; </xm</xmp>";
        return;
      case 12:
        out_ += "<template><p>";
        words(2);
        out_ += "</p><template>inner</template>";
        words(1);
        out_ += "</template>";
        return;
      case 13:
        out_ += "<dl><dt>";
        words(1);
        out_ += "</dt><dd>";
        inline_content(1);
        out_ += "</dd></dl>";
        return;
      case 14:
        out_ += "<style>a{}</style><noembed><p>no</p></noembed><iframe><b>frame</b></iframe>"
                "<div><noscript><p>enable scripts</p></noscript></div>";
        return;
      case 15:
        out_ += "<div><title>late &amp; title</title></div>";
        return;
      case 16:
        // (Its inline content in a label: the parser in use puts the text
        // after a formatting element's end tag right inside a form out of
        // it, which the standard does not.)
        out_ += "<form action=\"/s\"" + attributes() + "><label>";
        inline_content(1);
        out_ += pick(2) ? "</label><input name=q><button>Go</button></form>" : "</label></form>";
        return;
      case 17:
        svg();
        return;
      case 18:
        math();
        return;
      default: {
        static const char* const kControls[] = {
            "<select><option>one<option>two</select>", "<textarea>a &amp; b</textarea>",
            "<meter value=1>full</meter>", "<progress>half</progress>",
            "<fieldset><legend>Name</legend><label>first <input></label></fieldset>",
            "<details><summary>More</summary>hidden</details>"};
        out_ += kControls[pick(6)];
        inline_content(1);
        return;
      }
    }
  }

  // Inline svg as pages carry it: icons with a title, drawn text, styles
  // and scripts (self-closed too), HTML in foreignObject, CDATA.
  void svg() {
    out_ += "<svg viewBox=\"0 0 10 10\">";
    const int n = 1 + pick(5);
    for (int i = 0; i < n; ++i) {
      switch (pick(9)) {
        case 0:
          out_ += "<title>";
          words(2);
          out_ += "</title>";
          break;
        case 1:
          out_ += "<desc>";
          words(2);
          out_ += "</desc>";
          break;
        case 2:
          out_ += "<g><text x=\"1\">";
          words(2);
          out_ += pick(2) ? "<tspan>" : "<tspan/>";
          words(1);
          out_ += "</tspan></text><rect/></g>";
          break;
        case 3:
          out_ += pick(2) ? "<style>.a { fill: red } <!-- c --> &lt;</style>" : "<style/>";
          break;
        case 4:
          out_ += pick(2) ? "<script>var a = 1 &amp;&amp; 2;</script>" : "<script/>";
          break;
        case 5:
          out_ += "<foreignObject><div>";
          inline_content(2);
          out_ += "</div></foreignObject>";
          break;
        case 6:
          out_ += "<text><![CDATA[ a<b & c ]]></text>";
          break;
        case 7:
          out_ += "<title/><path d=\"M0 0\"/><use href=\"#i\"/>";
          break;
        default:
          out_ += "<a href=\"#x\"><text>";
          words(1);
          out_ += "</text></a>";
          break;
      }
    }
    out_ += "</svg>";
  }

  // MathML with its tokens, annotations and text.
  void math() {
    out_ += "<math><semantics><mrow><mi>x</mi><mo>=</mo><mn>2</mn>";
    if (pick(2)) {
      out_ += "<mtext>";
      words(2);
      out_ += "</mtext>";
    }
    out_ += "</mrow><annotation encoding=\"application/x-tex\">x = 2 <b>no</b></annotation>";
    if (pick(2)) out_ += "<annotation-xml encoding=\"text/html\"><p>alt</p></annotation-xml>";
    out_ += "</semantics></math>";
  }

  std::mt19937 rng_;
  std::string out_;
};

#ifdef SUITE_HAVE_GUMBO
// The page in windows-1252 with a declaration of it past the head: the
// characters that set lacks become '?' (in `*utf8` too, the page the tree
// is made of), and the declaration goes into the body, after a comment
// that puts it past the first 1,024 bytes.
std::string late_windows1252(const std::string& page, std::string* utf8) {
  std::string with_meta = page;
  // (A declaration of UTF-8 in the head would stand.)
  const std::size_t head_meta = with_meta.find("<meta charset=\"utf-8\">");
  if (head_meta != std::string::npos) with_meta.erase(head_meta, 22);
  const std::size_t body = with_meta.find("<body");
  const std::string late = "<!--" + std::string(1100, '-') + "--><meta charset=\"windows-1252\">";
  with_meta.insert(body == std::string::npos ? 0 : with_meta.find('>', body) + 1, late);
  std::string bytes;
  utf8->clear();
  for (std::size_t i = 0; i < with_meta.size();) {
    const auto b = static_cast<unsigned char>(with_meta[i]);
    const int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    char32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
    for (int k = 1; k < n; ++k)
      c = (c << 6) | (static_cast<unsigned char>(with_meta[i + static_cast<std::size_t>(k)]) & 0x3F);
    int byte = -1;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) byte = static_cast<int>(c);
    for (int k = 0; k < 32 && byte < 0; ++k)
      if (kWindows1252High[k] == c) byte = 0x80 + k;
    if (byte < 0) {
      bytes += '?';
      *utf8 += '?';
    } else {
      bytes += static_cast<char>(byte);
      utf8->append(with_meta, i, static_cast<std::size_t>(n));
    }
    i += static_cast<std::size_t>(n);
  }
  return bytes;
}
#endif  // SUITE_HAVE_GUMBO

// Block sizes that put the edges everywhere: single bytes, odd sizes, and
// the converter's own.
const std::size_t kBlockSizes[] = {1, 2, 3, 7, 64, 1000, 0};

TEST(TextOracle, GeneratedPagesGiveTheTreesText) {
#ifndef SUITE_HAVE_GUMBO
  GTEST_SKIP() << "gumbo (Debian package libgumbo-dev) is not installed: the differential "
                  "test of the tokenizer needs it";
#else
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::string page = PageMaker(seed).page();
    std::string tree_page = page;
    // Every fifth page declares windows-1252 late, in the body: it is read
    // again from its start in that set.
    if (seed % 5 == 0) page = late_windows1252(page, &tree_page);
    const std::string expected = oracle_text(tree_page);
    for (std::size_t block : kBlockSizes) {
      if (block != 0 && block < 64 && seed % 10 != 0) continue;  // tiny blocks are slow
      const std::string got = text_test::convert(page, block);
      ASSERT_EQ(got, expected) << "seed " << seed << ", block " << block << ", "
                               << first_difference(got, expected) << "\npage:\n" << page;
    }
  }
#endif
}

#ifdef SUITE_HAVE_GUMBO
// Every .html file under `root`, sorted, that is valid UTF-8 (gumbo reads
// nothing else), up to `budget` bytes in all.
[[maybe_unused]] std::vector<fs::path> real_pages(const fs::path& root, std::size_t budget) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied,
                                           ec),
       end;
       !ec && it != end; it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if ((ext == ".html" || ext == ".htm") && it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::vector<fs::path> chosen;
  std::size_t total = 0;
  for (const fs::path& f : files) {
    const std::size_t size = static_cast<std::size_t>(fs::file_size(f, ec));
    if (ec || total + size > budget) continue;
    chosen.push_back(f);
    total += size;
  }
  return chosen;
}

[[maybe_unused]] bool valid_utf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || i + static_cast<std::size_t>(n) > s.size()) return false;
    for (int k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80)
        return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}
// The words of `text` (runs between blanks and line ends) counted into
// `bag` with weight `add`.
void count_words(const std::string& text, long add, std::unordered_map<std::string, long>* bag) {
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n')) ++i;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\r' && text[j] != '\n') ++j;
    if (j > i) (*bag)[text.substr(i, j - i)] += add;
    i = j;
  }
}
#endif  // SUITE_HAVE_GUMBO

TEST(TextOracle, RealPagesGiveTheTreesText) {
#ifndef SUITE_HAVE_GUMBO
  GTEST_SKIP() << "gumbo (Debian package libgumbo-dev) is not installed: the differential "
                  "test of the tokenizer needs it";
#else
  const char* env = std::getenv("SUITE_REAL_PAGES");
  const fs::path root = env != nullptr ? env : "/usr/share/doc";
  // SUITE_REAL_PAGES_MB: how many megabytes of them to read (default 8).
  const char* mb = std::getenv("SUITE_REAL_PAGES_MB");
  const std::size_t budget = (mb != nullptr ? std::strtoul(mb, nullptr, 10) : 8) << 20;
  const std::vector<fs::path> pages = real_pages(root, budget);
  if (pages.empty())
    GTEST_SKIP() << "no HTML pages under " << root << " (set SUITE_REAL_PAGES to a folder of them)";
  int compared = 0;
  // The word-level difference over all pages: the words of the tree's
  // text, and those the two texts do not share (as bags of words).
  long tree_words = 0, differing = 0;
  for (const fs::path& path : pages) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string page = bytes.str();
    TextCharset charset;
    const std::string first = text_test::convert(page, 0, &charset);
    if (!valid_utf8(page) || (charset.encoding != TextEncoding::kUtf8 &&
                              charset.encoding != TextEncoding::kUndeclared))
      continue;
    ++compared;
    // The parser reads a byte-order mark as text.
    const std::string expected = oracle_text(page.substr(charset.mark_length));
    std::unordered_map<std::string, long> bag;
    count_words(expected, 1, &bag);
    for (const auto& w : bag) tree_words += w.second;
    count_words(first, -1, &bag);
    for (const auto& w : bag) differing += w.second < 0 ? -w.second : w.second;
    for (std::size_t block : {std::size_t{0}, std::size_t{97}}) {
      const std::string got = text_test::convert(page, block);
      EXPECT_EQ(got == expected, true)
          << path << ", block " << block << ", " << first_difference(got, expected);
    }
  }
  std::printf("compared %d real pages under %s: %ld words, %ld differing\n", compared,
              root.string().c_str(), tree_words, differing);
#endif
}

}  // namespace
