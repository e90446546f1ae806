// The HTML remover as it was first written: one byte at a time, every
// table searched entry by entry. Kept as the oracle of the differential
// tests and benchmarks of the fast remover, which must give the same bytes.
#include "tests/reference/html_remover_reference.h"

#include <string_view>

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

// After a matched tag, at most this many characters are passed over while
// looking for its closing '>'.
constexpr int kTagSkipBound = 150;

unsigned char fold_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Whether the text at `p` (with `avail` bytes left in the block) begins
// with `entry`, ignoring letter case.
bool entry_matches(std::string_view entry, const unsigned char* p, std::size_t avail) {
  if (entry.size() > avail) return false;
  for (std::size_t k = 0; k < entry.size(); ++k) {
    if (fold_upper(p[k]) != fold_upper(static_cast<unsigned char>(entry[k]))) return false;
  }
  return true;
}

// The length of the first entry of `table` that the text at `p` begins
// with; 0 when none matches.
template <std::size_t N>
std::size_t match_table(const std::string_view (&table)[N], const unsigned char* p,
                        std::size_t avail) {
  for (const std::string_view entry : table) {
    if (entry_matches(entry, p, avail)) return entry.size();
  }
  return 0;
}

// The dropped-tag table is long and searched at every '<': its entries are
// grouped by their second character (upper-cased), in table order, so that
// a search compares only the entries that can match. The first match in
// table order still wins.
class SkipTagIndex {
 public:
  SkipTagIndex() {
    for (std::size_t e = 0; e < kSkipCount; ++e) {
      const unsigned char key = fold_upper(static_cast<unsigned char>(kSkipTags[e][1]));
      entries_[key][counts_[key]++] = static_cast<unsigned char>(e);
    }
  }
  std::size_t match(const unsigned char* p, std::size_t avail) const {
    if (avail < 2) return 0;
    const unsigned char key = fold_upper(p[1]);
    for (int k = 0; k < counts_[key]; ++k) {
      const std::string_view entry = kSkipTags[entries_[key][k]];
      if (entry_matches(entry, p, avail)) return entry.size();
    }
    return 0;
  }

 private:
  static constexpr std::size_t kSkipCount = sizeof(kSkipTags) / sizeof(kSkipTags[0]);
  unsigned char entries_[256][kSkipCount] = {};
  int counts_[256] = {};
};

const SkipTagIndex& skip_tag_index() {
  static const SkipTagIndex index;
  return index;
}

// From `pos` (the last character of a matched tag entry), the position of
// the closing '>', of the character reached after kTagSkipBound steps, or
// the end of the block, whichever comes first.
std::size_t find_tag_close(const unsigned char* block, std::size_t length, std::size_t pos) {
  int passed = 0;
  while (pos < length && block[pos] != '>' && passed < kTagSkipBound) {
    ++pos;
    ++passed;
  }
  return pos;
}

bool is_printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

std::size_t remove_html_reference(const unsigned char* block, std::size_t length, int width,
                        HtmlRemoverState* state, unsigned char* out) {
  std::int64_t column = state->column;
  std::size_t o = 0;
  std::size_t i = 0;
  // Every branch below consumes at least one input byte per output byte
  // it writes, except step 7, which writes at most three (the byte and a
  // width break); hence the kHtmlOutputFactor bound.
  while (i < length) {
    const unsigned char c = block[i];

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
    if (c == '&') {
      const std::size_t n = match_table(kEntities, block + i, length - i);
      if (n) {
        i += n;
        continue;
      }
    }
    if (c == '<') {
      std::size_t pos = i;
      bool line_break = false;
      const std::size_t b = match_table(kBreakTags, block + i, length - i);
      if (b) {
        pos = find_tag_close(block, length, i + b - 1);
        out[o++] = '\r';
        out[o++] = '\n';
        column = 0;
        line_break = true;
      }
      // After a break tag the search starts where the break tag ended,
      // normally on its '>'.
      const std::size_t s =
          pos < length ? skip_tag_index().match(block + pos, length - pos) : 0;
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
