#include "striptag/html_remover.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "striptag/html_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Dropped without output.
constexpr std::string_view kEntities[] = {"&nbsp;", "&lt;", "&gt;", "&quot;"};

// Replaced by a line break.
constexpr std::string_view kBreakTags[] = {"<BR>", "<BR ", "<P>", "<P ", "</P>"};

// Dropped without output. Searched in this order, the first match wins;
// trailing blanks are part of an entry ("<B " is a B tag with attributes).
constexpr std::string_view kSkipTags[] = {
    "<!--",       "-->",          "<!DOCTYPE ", "<A CLASS=",   "<A NAME=",    "<B ",
    "<B>",        "<BODY ",       "<BODY>",     "<BR ",        "<BR>",        "<CATEGORY>",
    "<DIV ",      "<DIV",         "<DIV>",      "<EM>",        "<FONT ",      "<FORM ",
    "<FORM>",     "<FRAMESET ",   "<GUID ",     "<H1>",        "</H1>",       "<H2>",
    "</H2>",      "<H3>",         "</H3>",      "<HEAD>",      "<HR ",        "<HTML>",
    "<I>",        "<IFRAME ",     "<IMG ",      "<INPUT ",     "<ITEM ",      "<ITEM>",
    "<JAVA",      "<LF>",         "<LINE ",     "<LINK>",      "<LINK ",      "<MENU ",
    "<MENUS>",    "<META ",       "<NOBR>",     "<NOSCRIPT>",  "<O:",         "<OPTION ",
    "<P ",        "<P>",          "<PARAM ",    "<PRE>",       "</PRE>",      "<PUBDATE>",
    "<SCRIPT ",   "<SELECT ",     "<SMALL>",    "<SPAN ",      "<SPAN>",      "<STRONG>",
    "<STYLE ",    "<STYLE>",      "<TABLE ",    "<TBODY ",     "<TBODY>",     "<TD ",
    "<TD>",       "<TITLE>",      "<TR ",       "<TR>",        "<U>",         "</A>",
    "</B>",       "</BODY>",      "</CATEGORY>", "</DESCRIPTION>", "</DIV>",  "</EM>",
    "</FONT>",    "</FORM",       "</FRAMESET", "</HEAD>",     "</HTML>",     "</I>",
    "</IFRAME>",  "</ITEM>",      "</LABEL>",   "</LINK>",     "</NOBR>",     "</NOSCRIPT>",
    "</O:",       "</P>",         "</SCRIPT>",  "</SMALL>",    "</SPAN>",     "</STRONG>",
    "</STYLE>",   "</TABLE>",     "</TBODY>",   "</TD>",       "</TITLE>",    "</TR>",
    "</U>",
};
static_assert(sizeof(kSkipTags) / sizeof(kSkipTags[0]) == 103, "dropped-tag table");

// The longest entry of the tables, which the text at a '<' or '&' is
// compared with.
constexpr std::size_t kWindow = 16;
template <std::size_t N>
constexpr bool entries_fit(const std::string_view (&table)[N]) {
  for (const std::string_view e : table) {
    if (e.size() > kWindow || e.size() < 3) return false;
  }
  return true;
}
static_assert(entries_fit(kEntities) && entries_fit(kBreakTags) && entries_fit(kSkipTags),
              "every entry is 3 to 16 characters long");

// After a matched tag, at most this many characters are passed over while
// looking for its closing '>'.
constexpr std::size_t kTagSkipBound = 150;

unsigned char fold_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The text at a '<' or '&', letters upper-cased, as far as the longest
// table entry reaches (zeros after the block's end): every entry is
// compared with it as plain bytes.
struct Window {
  alignas(16) unsigned char text[kWindow];
  std::size_t size;
  Window(const unsigned char* p, std::size_t avail) : size(avail < kWindow ? avail : kWindow) {
#if defined(__SSE2__)
    if (size == kWindow) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      // Signed compares: 'a'..'z' are above '`' and below '{'.
      const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('a' - 1)),
                                          _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), v));
      _mm_store_si128(reinterpret_cast<__m128i*>(text),
                      _mm_sub_epi8(v, _mm_and_si128(lower, _mm_set1_epi8(0x20))));
      return;
    }
#endif
    std::size_t k = 0;
    for (; k < size; ++k) text[k] = fold_upper(p[k]);
    for (; k < kWindow; ++k) text[k] = 0;
  }
};

// An entry of a table, upper-cased once.
struct Entry {
  alignas(16) unsigned char text[kWindow];
  std::size_t size;
  explicit Entry(std::string_view e) : text(), size(e.size()) {
    for (std::size_t k = 0; k < size; ++k) text[k] = fold_upper(static_cast<unsigned char>(e[k]));
  }
  bool matches(const Window& w) const {
    if (size > w.size) return false;
#if defined(__SSE2__)
    const __m128i same = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(w.text)),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(text)));
    const unsigned wanted = (1u << size) - 1;
    return (static_cast<unsigned>(_mm_movemask_epi8(same)) & wanted) == wanted;
#else
    return std::memcmp(w.text, text, size) == 0;
#endif
  }
};

// The length of the first entry of `table` that the window begins with; 0
// when none matches.
template <std::size_t N>
std::size_t match_table(const std::string_view (&table)[N], const Window& w) {
  static const std::vector<Entry> entries(std::begin(table), std::end(table));
  for (const Entry& e : entries) {
    if (e.matches(w)) return e.size;
  }
  return 0;
}

// The dropped-tag table is long and searched at every '<': its entries are
// grouped by their second and third characters (upper-cased), in table
// order, so that a search compares only the few entries that can match.
// The first match in table order still wins. Every entry is at least three
// characters long.
class SkipTagIndex {
 public:
  SkipTagIndex() : folded_(std::begin(kSkipTags), std::end(kSkipTags)) {
    std::uint16_t counts[kKeys] = {};
    for (const std::string_view entry : kSkipTags) ++counts[key(entry[1], entry[2])];
    for (std::size_t k = 0; k < kKeys; ++k) first_[k + 1] = first_[k] + counts[k];
    std::uint16_t next[kKeys];
    for (std::size_t k = 0; k < kKeys; ++k) next[k] = first_[k];
    for (std::size_t e = 0; e < kSkipCount; ++e)
      entries_[next[key(kSkipTags[e][1], kSkipTags[e][2])]++] = static_cast<std::uint8_t>(e);
  }
  std::size_t match(const Window& w) const {
    if (w.size < 3) return 0;
    const std::size_t k = static_cast<std::size_t>(w.text[1]) << 8 | w.text[2];
    for (std::size_t n = first_[k]; n < first_[k + 1]; ++n) {
      const Entry& e = folded_[entries_[n]];
      if (e.matches(w)) return e.size;
    }
    return 0;
  }

 private:
  static constexpr std::size_t kKeys = 65536;
  static constexpr std::size_t kSkipCount = sizeof(kSkipTags) / sizeof(kSkipTags[0]);
  static std::size_t key(char a, char b) {
    return static_cast<std::size_t>(fold_upper(static_cast<unsigned char>(a))) << 8 |
           fold_upper(static_cast<unsigned char>(b));
  }
  std::vector<Entry> folded_;
  std::uint16_t first_[kKeys + 1] = {};
  std::uint8_t entries_[kSkipCount] = {};
};

const SkipTagIndex& skip_tag_index() {
  static const SkipTagIndex index;
  return index;
}

// From `pos` (the last character of a matched tag entry), the position of
// the closing '>', of the character reached after kTagSkipBound steps, or
// the end of the block, whichever comes first.
std::size_t find_tag_close(const unsigned char* block, std::size_t length, std::size_t pos) {
  if (pos >= length) return pos;
  const std::size_t reach = length - pos < kTagSkipBound ? length - pos : kTagSkipBound;
  const void* close = std::memchr(block + pos, '>', reach);
  return close != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(close) - block)
                          : pos + reach;
}

bool is_printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

std::size_t remove_html(const unsigned char* block, std::size_t length, int width,
                        HtmlRemoverState* state, unsigned char* out) {
  std::int64_t column = state->column;
  std::size_t o = 0;
  std::size_t i = 0;
  // Every branch below consumes at least one input byte per output byte
  // it writes, except step 7, which writes at most three (the byte and a
  // width break); hence the kHtmlOutputFactor bound.
  while (i < length) {
    const unsigned char c = block[i];

    // A run of plain text is copied in one go, up to the width break. A
    // blank that starts a run goes the long way: the blanks written before
    // it decide whether it stays.
    if (c != ' ') {
      std::size_t limit = length;
      if (width > 0) {
        const std::int64_t room = width - column > 1 ? width - column : 1;
        if (static_cast<std::int64_t>(length - i) > room) limit = i + static_cast<std::size_t>(room);
      }
      const std::size_t end = plain_span_end(block, i, limit, length);
      if (end > i) {
        std::memcpy(out + o, block + i, end - i);
        o += end - i;
        column += static_cast<std::int64_t>(end - i);
        i = end;
        if (width > 0 && column >= width) {
          out[o++] = '\r';
          out[o++] = '\n';
          column = 0;
        }
        continue;
      }
    }

    // Run of five equal bytes: pass over four of them and look again.
    if (i + 4 < length && block[i + 1] == c && block[i + 2] == c && block[i + 3] == c &&
        block[i + 4] == c) {
      i += 4;
      continue;
    }
    // A dot with another dot one or two bytes later is dropped.
    if (c == '.' && ((i + 1 < length && block[i + 1] == '.') ||
                     (i + 2 < length && block[i + 2] == '.'))) {
      ++i;
      continue;
    }
    if (!is_printable(c)) {
      ++i;
      continue;
    }
    // A blank followed by a blank is dropped.
    if (c == ' ' && i + 1 < length && block[i + 1] == ' ') {
      ++i;
      continue;
    }
    // The second byte rules most tables out at once: every entity starts
    // &n, &l, &g or &q, every break tag <B, <P or </.
    const unsigned char second = i + 1 < length ? fold_upper(block[i + 1]) : 0;
    if (c == '&' && (second == 'N' || second == 'L' || second == 'G' || second == 'Q')) {
      const std::size_t n = match_table(kEntities, Window(block + i, length - i));
      if (n) {
        i += n;
        continue;
      }
    }
    if (c == '<') {
      std::size_t pos = i;
      bool line_break = false;
      const Window here(block + i, length - i);
      const std::size_t b =
          second == 'B' || second == 'P' || second == '/' ? match_table(kBreakTags, here) : 0;
      if (b) {
        pos = find_tag_close(block, length, i + b - 1);
        out[o++] = '\r';
        out[o++] = '\n';
        column = 0;
        line_break = true;
      }
      // After a break tag the search starts where the break tag ended,
      // normally on its '>'.
      std::size_t s = 0;
      if (pos == i)
        s = skip_tag_index().match(here);
      else if (pos < length)
        s = skip_tag_index().match(Window(block + pos, length - pos));
      if (s) {
        i = find_tag_close(block, length, pos + s - 1) + 1;
        continue;
      }
      if (line_break) {
        i = pos + 1;
        continue;
      }
    }

    out[o++] = c;
    ++column;
    // Three blanks in a row (blanks separated by dropped bytes) shrink to one.
    if (o >= 3 && out[o - 1] == ' ' && out[o - 2] == ' ' && out[o - 3] == ' ') {
      o -= 2;
      column -= 2;
    }
    if (width > 0 && column >= width) {
      out[o++] = '\r';
      out[o++] = '\n';
      column = 0;
    }
    ++i;
  }
  state->column = column;
  return o;
}
