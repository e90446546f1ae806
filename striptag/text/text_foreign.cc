/*
 * Classifies svg and math elements and keeps the stack of open elements inside them, so the caller
 * can tell whether the foreign rules or the HTML rules read the next tag or text. foreign_kind
 * gives an element's flags, which the caller turns into the bits it pushes. The stack stores at
 * most kDepth entries; deeper ones are only counted and taken as ordinary elements of the
 * innermost stored one's kind. dropped_ counts stored entries that drop their text, and push and
 * pop keep it in step. The end-tag and implied-end queries only return counts, which the caller
 * passes to pop.
 */
#include "striptag/text/text_foreign.h"

#include <cstring>

namespace {

// An exact match: `word` is NUL-terminated but `name` is not, so the lengths are compared before
// the bytes.
bool is(const unsigned char* name, std::size_t length, const char* word) {
  return std::strlen(word) == length && std::memcmp(name, word, length) == 0;
}

// Sorted byte by byte, for the binary search.
const char* const kBreakouts[] = {
    "b",  "big", "blockquote", "body",  "br",     "center", "code",  "dd",  "div",
    "dl", "dt",  "em",         "embed", "h1",     "h2",     "h3",    "h4",  "h5",
    "h6", "head", "hr",        "i",     "img",    "li",     "listing", "menu", "meta",
    "nobr", "ol", "p",         "pre",   "ruby",   "s",      "small", "span", "strike",
    "strong", "sub", "sup",    "table", "tt",     "u",      "ul",    "var",
};

}  // namespace

ForeignKind foreign_kind(bool svg, const unsigned char* name, std::size_t length) {
  ForeignKind k;
  // script and style are tested before the svg or math split, so both are dropped in either kind
  // of content.
  if (is(name, length, "script") || is(name, length, "style")) {
    k.dropped = true;
  } else if (svg) {
    if (is(name, length, "foreignobject")) {
      k.html_point = k.special = true;
    } else if (is(name, length, "title") || is(name, length, "desc")) {
      k.html_point = k.special = k.apart = true;
    } else if (is(name, length, "text")) {
      k.apart = true;
    }
  } else {
    if (is(name, length, "mi") || is(name, length, "mo") || is(name, length, "mn") ||
        is(name, length, "ms") || is(name, length, "mtext")) {
      k.text_point = k.special = true;
    } else if (is(name, length, "annotation-xml")) {
      // annotation-xml is special and also drops its text, so the HTML it may hold is dropped too.
      k.annotation_xml = k.special = k.dropped = true;
    } else if (is(name, length, "annotation")) {
      k.dropped = true;
    }
  }
  return k;
}

bool breaks_out_of_foreign(const unsigned char* name, std::size_t length) {
  std::size_t low = 0, high = sizeof kBreakouts / sizeof kBreakouts[0];
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    const std::size_t n = std::strlen(kBreakouts[mid]);
    // A shorter name sorts before a longer name it begins. For example, "b" against "big": memcmp
    // over 1 byte gives 0, and since n=1 < 3, c = -1, so the search moves past "b". This must
    // match the table's order.
    int c = std::memcmp(kBreakouts[mid], name, n < length ? n : length);
    if (c == 0) c = n == length ? 0 : n < length ? -1 : 1;
    if (c == 0) return true;
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return false;
}

std::uint32_t ForeignStack::top() const {
  if (depth_ == 0) return 0;
  if (depth_ > kDepth) {
    // Past the stored ones: an ordinary element of the innermost stored
    // one's kind.
    return entries_[kDepth - 1].bits & (kOpenSvg | kOpenMath | kOpenHtml);
  }
  return below(0).bits;
}

bool ForeignStack::start_tag_is_html(const unsigned char* name, std::size_t length) const {
  const std::uint32_t bits = top();
  if (bits == 0 || (bits & (kOpenHtml | kOpenHtmlPoint)) != 0) return true;
  if ((bits & kOpenTextPoint) != 0)
    return !is(name, length, "mglyph") && !is(name, length, "malignmark");
  return (bits & kOpenAnnotationXml) != 0 && is(name, length, "svg");
}

void ForeignStack::push(TagName name, std::uint32_t bits) {
  if (depth_ < kDepth) {
    entries_[depth_] = Entry{name, bits};
    // dropped_ counts only stored entries, while depth_ counts every push, so pop can undo exactly
    // what was added.
    if ((bits & kOpenDropped) != 0) ++dropped_;
  }
  ++depth_;
}

ForeignStack::Closed ForeignStack::pop(std::size_t count) {
  Closed closed;
  for (; count > 0 && depth_ > 0; --count) {
    if (depth_ <= kDepth) {
      const std::uint32_t bits = entries_[depth_ - 1].bits;
      // What a closed element shows counts only where its text shows.
      if ((bits & kOpenDropped) != 0) --dropped_;
      // After the decrement, a line end or blank counts only when no dropped element is still open
      // above it. For example, a p closed inside annotation-xml leaves dropped_ at 1 and gives
      // nothing.
      if (dropped_ == 0 && (bits & kOpenDropped) == 0) {
        if ((bits & kOpenLine) != 0) closed.line = true;
        if ((bits & kOpenApart) != 0) closed.apart = true;
      }
      if ((bits & kOpenTemplate) != 0) ++closed.templates;
    }
    --depth_;
  }
  return closed;
}

ForeignStack::Closed ForeignStack::pop_foreign() {
  // (The elements past the stored ones are taken for svg or math ones.)
  std::size_t n = depth_ > kDepth ? depth_ - kDepth : 0;
  for (std::size_t i = 0; i < stored(); ++i, ++n)
    if ((below(i).bits & (kOpenHtml | kOpenHtmlPoint | kOpenTextPoint)) != 0) break;
  return pop(n);
}

std::size_t ForeignStack::foreign_end(TagName name, bool* html) const {
  *html = false;
  // Past the stored ones, any end tag closes one.
  if (depth_ > kDepth) return 1;
  for (std::size_t i = 0; i < depth_; ++i) {
    const Entry& e = below(i);
    if ((e.bits & kOpenHtml) != 0) {
      *html = true;
      return 0;
    }
    // i + 1 closes the match and every element above it. A match at i = 2 closes 3.
    if (e.name == name) return i + 1;
  }
  return 0;
}

std::size_t ForeignStack::html_end(TagName name, bool* outside) const {
  *outside = false;
  if (depth_ > kDepth) return 1;
  for (std::size_t i = 0; i < depth_; ++i) {
    const Entry& e = below(i);
    // The name check comes before the special check, so a special HTML element of the same name is
    // still closed.
    if ((e.bits & kOpenHtml) != 0 && e.name == name) return i + 1;
    if ((e.bits & kOpenSpecial) != 0) return 0;
  }
  *outside = true;
  return depth_;
}

std::size_t ForeignStack::implied_end(bool closes_p, std::uint32_t list_item) const {
  if (depth_ > kDepth) return 0;
  std::size_t closed = 0;
  // An open li (dd or dt) closes, unless a special element other than
  // address, div and p stands between.
  if (list_item != 0) {
    for (std::size_t i = 0; i < depth_; ++i) {
      const std::uint32_t bits = below(i).bits;
      // An svg or math entry (the integration point itself) ends the search.
      if ((bits & kOpenHtml) == 0) break;
      if ((bits & list_item) != 0) {
        closed = i + 1;
        break;
      }
      if ((bits & kOpenSpecial) != 0 && (bits & kOpenAddressDivP) == 0) break;
    }
  }
  // Then an open p, within its scope (the integration point at most).
  if (closes_p) {
    // The search starts just under any li found. With an li at i = 0 and a p at i = 1, closed
    // becomes 2.
    for (std::size_t i = closed; i < depth_; ++i) {
      const std::uint32_t bits = below(i).bits;
      if ((bits & kOpenHtml) == 0 || (bits & kOpenScopeMarker) != 0) break;
      if ((bits & kOpenP) != 0) {
        closed = i + 1;
        break;
      }
    }
  }
  return closed;
}
