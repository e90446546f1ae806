#include "striptag/markup/html_remover.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "striptag/markup/html_scan.h"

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

template <std::size_t N>
constexpr bool none_starts_with(const std::string_view (&table)[N], char c) {
  for (const std::string_view e : table) {
    if (e[0] == c) return false;
  }
  return true;
}
static_assert(none_starts_with(kSkipTags, '>'), "the '>' that ends a break tag starts no entry");

// True when no entry of the table holds `c` before its last character.
template <std::size_t N>
constexpr bool only_last_is(const std::string_view (&table)[N], char c) {
  for (const std::string_view e : table) {
    if (e.substr(0, e.size() - 1).find(c) != std::string_view::npos) return false;
  }
  return true;
}
static_assert(only_last_is(kBreakTags, '>') && only_last_is(kSkipTags, '>'),
              "a tag's closing '>' is the first one after its '<'");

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
  Window(const unsigned char* p, std::size_t avail) {
    const std::size_t size = avail < kWindow ? avail : kWindow;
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
  unsigned wanted;  // one bit per character of the entry
  explicit Entry(std::string_view e)
      : text(), size(e.size()), wanted((1u << e.size()) - 1) {
    for (std::size_t k = 0; k < size; ++k) text[k] = fold_upper(static_cast<unsigned char>(e[k]));
  }
  // The window is zero past the block's end and no entry holds a zero, so
  // an entry longer than the text left never matches.
  bool matches(const Window& w) const {
#if defined(__SSE2__)
    const __m128i same = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(w.text)),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(text)));
    return (static_cast<unsigned>(_mm_movemask_epi8(same)) & wanted) == wanted;
#else
    return std::memcmp(w.text, text, size) == 0;
#endif
  }
};

// A table searched at every '<' or '&': its entries are grouped by their
// second and third characters, in table order, so that a search compares
// only the few entries that can match, and most searches none. The first
// match in table order still wins. The key takes the low five bits of each
// character, the same for both cases of a letter; characters that share
// them share a group, which costs a comparison, never a match. Every entry
// is at least three characters long.
template <std::size_t N>
class TableIndex {
 public:
  explicit TableIndex(const std::string_view (&table)[N])
  {
    std::uint8_t counts[kKeys] = {};
    for (const std::string_view entry : table) ++counts[key(entry[1], entry[2])];
    for (std::size_t k = 0; k < kKeys; ++k)
      first_[k + 1] = static_cast<std::uint8_t>(first_[k] + counts[k]);
    std::uint8_t next[kKeys];
    for (std::size_t k = 0; k < kKeys; ++k) next[k] = first_[k];
    folded_.resize(N, Entry(table[0]));
    for (std::size_t e = 0; e < N; ++e) folded_[next[key(table[e][1], table[e][2])]++] = Entry(table[e]);
  }
  // The length of the first entry of the table that the text at `p` (the
  // '<' or '&'; `avail` bytes left in the block) begins with; 0 when none.
  std::size_t match(const unsigned char* p, std::size_t avail) const {
    if (avail < 3) return 0;
    const std::size_t k = key(p[1], p[2]);
    std::size_t n = first_[k];
    const std::size_t last = first_[k + 1];
    if (n == last) return 0;
    const Window w(p, avail);
    for (; n < last; ++n) {
      if (folded_[n].matches(w)) return folded_[n].size;
    }
    return 0;
  }

 private:
  static constexpr std::size_t kKeys = 1024;
  static_assert(N < 256, "entry numbers fit a byte");
  static std::size_t key(unsigned char a, unsigned char b) {
    return static_cast<std::size_t>(a & 0x1F) << 5 | (b & 0x1F);
  }
  static std::size_t key(char a, char b) {
    return key(static_cast<unsigned char>(a), static_cast<unsigned char>(b));
  }
  std::vector<Entry> folded_;  // grouped by key, table order in a group
  std::uint8_t first_[kKeys + 1] = {};
};

template <std::size_t N>
TableIndex<N> make_index(const std::string_view (&table)[N]) {
  return TableIndex<N>(table);
}

// Built once when the program starts, not at each use.
const auto kEntityIndex = make_index(kEntities);
const auto kBreakTagIndex = make_index(kBreakTags);
const auto kSkipTagIndex = make_index(kSkipTags);

// From `pos` (the last character of a matched tag entry), the position of
// the closing '>', of the character reached after kTagSkipBound steps, or
// the end of the block, whichever comes first.
std::size_t find_tag_close(const unsigned char* block, std::size_t length, std::size_t pos) {
  if (pos >= length || block[pos] == '>') return pos;  // most entries end with '>'
  const std::size_t reach = length - pos < kTagSkipBound ? length - pos : kTagSkipBound;
  const void* close = std::memchr(block + pos, '>', reach);
  return close != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(close) - block)
                          : pos + reach;
}

bool is_printable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Where removal stands in a block: the next input byte, the next output
// byte, the column of the output line.
struct Cursor {
  std::size_t i = 0;
  std::size_t o = 0;
  std::int64_t column = 0;
};

// Ends the output line when the width is reached.
inline void wrap(int width, Cursor* at, unsigned char* out) {
  if (width > 0 && at->column >= width) {
    out[at->o++] = '\r';
    out[at->o++] = '\n';
    at->column = 0;
  }
}

// What a '<' starts: nothing (next == 0: the '<' is text), a dropped tag,
// or a break tag (with perhaps a dropped tag after it): the text goes on
// at `next`.
struct TagEnd {
  std::size_t next;
  bool line_break;
};

// At a '<' at `i` that does not start a run of five. (Inlined in the
// loops without a width: a call per tag costs them about 1 %.)
[[gnu::always_inline]] inline TagEnd find_tag_end(const unsigned char* block, std::size_t length,
                                                  std::size_t i) {
  const std::size_t b = kBreakTagIndex.match(block + i, length - i);
  std::size_t pos = i;
  if (b) pos = find_tag_close(block, length, i + b - 1);
  // After a break tag the search starts where the break tag ended,
  // normally on its '>' (which starts no entry).
  const std::size_t s =
      pos < length && block[pos] != '>' ? kSkipTagIndex.match(block + pos, length - pos) : 0;
  if (s) return TagEnd{find_tag_close(block, length, pos + s - 1) + 1, b != 0};
  if (b) return TagEnd{pos + 1, true};
  return TagEnd{0, false};
}

// The same where the positions of the '>' bytes from `base` on are known
// (bit k: block[base + k]; i - base < 64): the closing '>' of a matched tag
// is the first of them at or after the '<', as no entry holds a '>' before
// its last character, so the text goes on there without waiting for the
// matched entry's length; and no dropped tag can start at the '>' after a
// break tag.
[[gnu::always_inline]] inline TagEnd find_tag_end_at(const unsigned char* block,
                                                     std::size_t length, std::size_t i,
                                                     std::size_t base, std::uint64_t closes) {
  const std::uint64_t ahead = closes >> (i - base);
  if (ahead == 0) return find_tag_end(block, length, i);  // (beyond these 64 bytes)
  const std::size_t close = i + static_cast<std::size_t>(__builtin_ctzll(ahead));
  if (kBreakTagIndex.match(block + i, length - i) != 0) return TagEnd{close + 1, true};
  if (kSkipTagIndex.match(block + i, length - i) != 0) return TagEnd{close + 1, false};
  return TagEnd{0, false};
}

// At a '<' that does not start a run of five: a break tag becomes a line
// break and a dropped tag goes, up to its closing '>'. False when the '<'
// starts neither: it is text.
inline bool drop_tag(const unsigned char* block, std::size_t length, Cursor* at,
                     unsigned char* out) {
  const TagEnd tag = find_tag_end(block, length, at->i);
  if (tag.next == 0) return false;
  if (tag.line_break) {
    out[at->o++] = '\r';
    out[at->o++] = '\n';
    at->column = 0;
  }
  at->i = tag.next;
  return true;
}

// At a '&' that does not start a run of five: a listed entity is dropped.
// False when it is not one: the '&' is text.
inline bool drop_entity(const unsigned char* block, std::size_t length, Cursor* at) {
  const std::size_t n = kEntityIndex.match(block + at->i, length - at->i);
  at->i += n;
  return n != 0;
}

// Applies the rules to the byte at at->i, one step: drops it (alone, with
// the bytes of a run, or with a matched entity or tag), turns a break tag
// into a line break, or writes it. Every step consumes at least one input
// byte per output byte it writes, except the last, which writes at most
// three (the byte and a width break); hence the kHtmlOutputFactor bound.
inline void take_byte(const unsigned char* block, std::size_t length, int width, Cursor* at,
                      unsigned char* out) {
  const std::size_t i = at->i;
  const unsigned char c = block[i];
  // Run of five equal bytes: pass over four of them and look again.
  if (i + 4 < length && block[i + 1] == c && block[i + 2] == c && block[i + 3] == c &&
      block[i + 4] == c) {
    at->i += 4;
    return;
  }
  if (!is_printable(c)) {
    ++at->i;
    return;
  }
  // A dot with another dot one or two bytes later is dropped.
  if (c == '.' &&
      ((i + 1 < length && block[i + 1] == '.') || (i + 2 < length && block[i + 2] == '.'))) {
    ++at->i;
    return;
  }
  // A blank followed by a blank is dropped.
  if (c == ' ' && i + 1 < length && block[i + 1] == ' ') {
    ++at->i;
    return;
  }
  if (c == '&' && drop_entity(block, length, at)) return;
  if (c == '<' && drop_tag(block, length, at, out)) return;

  out[at->o++] = c;
  ++at->column;
  // Three blanks in a row (blanks separated by dropped bytes) shrink to one.
  const std::size_t o = at->o;
  if (o >= 3 && out[o - 1] == ' ' && out[o - 2] == ' ' && out[o - 3] == ' ') {
    at->o -= 2;
    at->column -= 2;
  }
  wrap(width, at, out);
  ++at->i;
}

// Removal without a line width: the bytes that need a rule are found from
// a stop mask of 64 positions at a time, and the plain runs between them
// are copied whole. The positions live in locals (registers), not in the
// cursor, which the byte stores to `out` could otherwise alias. Returns
// the output length; the column is the distance from the last line break.
// `Scan` gives the masks (of the stops and of the '>' bytes) of one
// instruction set: the function is compiled into one for each set, which
// inlines it whole.
template <typename Scan>
[[gnu::always_inline]] inline std::size_t remove_unwrapped(const unsigned char* block,
                                                           std::size_t length,
                                                           HtmlRemoverState* state,
                                                           unsigned char* out) {
  const std::size_t room = kHtmlOutputFactor * length;
  std::size_t i = 0;
  std::size_t o = 0;
  bool broke = false;       // a break tag's line break was written
  std::size_t line = 0;     // the output position after the last one
  std::size_t base = 0;
  std::uint64_t mask = Scan::mask(block, 0, length);
  std::uint64_t closes = Scan::closes(block, 0, length);  // the '>' from `base` on
  while (i < length) {
    if (i - base >= 64) {  // (a long run or tag moved the masks on)
      base = i;
      mask = Scan::mask(block, base, length);
      closes = Scan::closes(block, base, length);
    }
    const std::uint64_t ahead = mask >> (i - base);
    std::size_t end;
    if (ahead != 0) {
      end = i + static_cast<std::size_t>(__builtin_ctzll(ahead));
    } else {
      // The run goes on past these 64 positions: the masks after them are
      // made until one holds a stop (bits past the block's end are set).
      do {
        base += 64;
        mask = Scan::mask(block, base, length);
      } while (mask == 0);
      closes = Scan::closes(block, base, length);
      end = base + static_cast<std::size_t>(__builtin_ctzll(mask));
    }
    // A run that starts with a blank after two written blanks goes the
    // long way (the byte at a stop too: it may be a blank). The three tests
    // make one branch: the last written byte is a blank half the time.
    if (!(o >= 2 && ((out[o - 1] == ' ') & (out[o - 2] == ' ') & (block[i] == ' ')))) {
      // A run is moved as a fixed 64 bytes where the input and the output
      // area have room for them (the bytes past the run are overwritten
      // later or not counted): one branch that is rarely wrong, where the
      // run's length would be.
      const std::size_t n = end - i;
      if (i + 64 <= length && o + 64 <= room) {
        std::memcpy(out + o, block + i, 64);
        if (n > 64) std::memcpy(out + o + 64, block + i + 64, n - 64);
      } else {
        std::memcpy(out + o, block + i, n);
      }
      o += n;
      i = end;
      if (i >= length) break;
      const unsigned char c = block[i];
      // Line ends and other bytes outside the printable range are dropped
      // (alone or as a run of five: the same).
      if (!is_printable(c)) {
        do ++i;
        while (i < length && !is_printable(block[i]));
        continue;
      }
      // A tag or an entity, unless it starts a run of five (which the next
      // byte rules out).
      if ((c == '<' || c == '&') && (i + 1 == length || block[i + 1] != c)) {
        if (c == '<') {
          const TagEnd tag = find_tag_end_at(block, length, i, base, closes);
          if (tag.next != 0) {
            if (tag.line_break) {
              out[o] = '\r';
              out[o + 1] = '\n';
              o += 2;
              broke = true;
              line = o;
            }
            i = tag.next;
            continue;
          }
        } else {
          const std::size_t entity = kEntityIndex.match(block + i, length - i);
          if (entity != 0) {
            i += entity;
            continue;
          }
        }
        out[o++] = c;
        ++i;
        continue;
      }
      // A '.' or a blank that is a stop has a '.' one or two bytes on, or a
      // blank next: dropped (also when it starts a run of five, which
      // leaves the same text in the end).
      if (c == '.' || c == ' ') {
        ++i;
        continue;
      }
    }
    // The rest (a blank after two written blanks, a run of five other
    // bytes) byte by byte. A line break written there, if ever, sets the
    // column to zero: no other step brings it down from far above.
    Cursor at;
    at.i = i;
    at.o = o;
    at.column = std::int64_t{1} << 40;
    take_byte(block, length, 0, &at, out);
    i = at.i;
    o = at.o;
    if (at.column == 0) {
      broke = true;
      line = o;
    }
  }
  state->column = broke ? static_cast<std::int64_t>(o - line)
                        : state->column + static_cast<std::int64_t>(o);
  return o;
}

// Removal with a line width: plain runs end at the width break too.
void remove_wrapped(const unsigned char* block, std::size_t length, int width, Cursor* at,
                    unsigned char* out) {
  while (at->i < length) {
    // A blank that starts a run goes the long way: the blanks written
    // before it decide whether it stays.
    if (block[at->i] != ' ') {
      std::size_t limit = length;
      const std::int64_t room = width - at->column > 1 ? width - at->column : 1;
      if (static_cast<std::int64_t>(length - at->i) > room)
        limit = at->i + static_cast<std::size_t>(room);
      const std::size_t end = plain_span_end(block, at->i, limit, length);
      if (end > at->i) {
        std::memcpy(out + at->o, block + at->i, end - at->i);
        at->o += end - at->i;
        at->column += static_cast<std::int64_t>(end - at->i);
        at->i = end;
        wrap(width, at, out);
        continue;
      }
    }
    take_byte(block, length, width, at, out);
  }
}

struct BaselineScan {
  static std::uint64_t mask(const unsigned char* block, std::size_t base, std::size_t length) {
    return stop_mask(block, base, length);
  }
  static std::uint64_t closes(const unsigned char* block, std::size_t base, std::size_t length) {
    return close_mask(block, base, length);
  }
};

std::size_t remove_unwrapped_baseline(const unsigned char* block, std::size_t length,
                                      HtmlRemoverState* state, unsigned char* out) {
  return remove_unwrapped<BaselineScan>(block, length, state, out);
}

#if defined(STRIPTAG_HTML_SCAN_AVX2)
struct Avx2Scan {
  [[gnu::target("avx2")]] static std::uint64_t mask(const unsigned char* block, std::size_t base,
                                                   std::size_t length) {
    return stop_mask_avx2(block, base, length);
  }
  [[gnu::target("avx2")]] static std::uint64_t closes(const unsigned char* block, std::size_t base,
                                                     std::size_t length) {
    return close_mask_avx2(block, base, length);
  }
};

// The same, compiled for AVX2 (also the moves of the runs, 32 bytes at a
// time): about 5 % faster where the processor has it.
[[gnu::target("avx2")]] std::size_t remove_unwrapped_avx2(const unsigned char* block,
                                                         std::size_t length,
                                                         HtmlRemoverState* state,
                                                         unsigned char* out) {
  return remove_unwrapped<Avx2Scan>(block, length, state, out);
}

const bool kUseAvx2 = has_avx2();
#else
const bool kUseAvx2 = false;
#endif

}  // namespace

std::size_t remove_html_baseline(const unsigned char* block, std::size_t length,
                                 HtmlRemoverState* state, unsigned char* out) {
  return remove_unwrapped_baseline(block, length, state, out);
}

bool remove_html_scans_wider() { return kUseAvx2; }

std::size_t remove_html(const unsigned char* block, std::size_t length, int width,
                        HtmlRemoverState* state, unsigned char* out) {
#if defined(STRIPTAG_HTML_SCAN_AVX2)
  if (width <= 0 && kUseAvx2) return remove_unwrapped_avx2(block, length, state, out);
#endif
  if (width <= 0) return remove_unwrapped_baseline(block, length, state, out);
  Cursor at;
  at.column = state->column;
  remove_wrapped(block, length, width, &at, out);
  state->column = at.column;
  return at.o;
}
