#include "striptag/text/text_layout.h"

#include <cstring>

namespace {

struct Entry {
  const char* name;
  ElementKind kind;
};

// The kinds, built up from what an element is.
constexpr ElementKind kind(bool ends_line, bool apart, ContentKind content = ContentKind::kMarkup) {
  ElementKind k;
  k.ends_line = ends_line;
  k.apart = apart;
  k.content = content;
  return k;
}
constexpr ElementKind with_void(ElementKind k) {
  k.void_ = true;
  return k;
}
constexpr ElementKind closing_p(ElementKind k) {
  k.closes_p = true;
  return k;
}
constexpr ElementKind special(ElementKind k) {
  k.special = true;
  return k;
}

constexpr ElementKind kInline = kind(false, false);
constexpr ElementKind kLine = special(kind(true, false));
// A block that may not stand inside a paragraph: its start tag ends one.
constexpr ElementKind kBlock = closing_p(kLine);
constexpr ElementKind kApart = special(kind(false, true));
constexpr ElementKind kVoid = special(with_void(kInline));
constexpr ElementKind kTemplate = [] {
  ElementKind k = special(kInline);
  k.template_ = true;
  return k;
}();
constexpr ElementKind kRcdataLine = special(kind(true, false, ContentKind::kRcdata));
constexpr ElementKind kRcdataApart = special(kind(false, true, ContentKind::kRcdata));
constexpr ElementKind kRawKept = closing_p(special(kind(true, false, ContentKind::kRawKept)));
constexpr ElementKind kPlaintext = closing_p(special(kind(true, false, ContentKind::kPlaintext)));
constexpr ElementKind kScript = special(kind(false, false, ContentKind::kScript));
constexpr ElementKind kDropped = special(kind(false, false, ContentKind::kRawDropped));

// Which elements end a line follows the user-agent style sheet of the HTML
// standard's rendering section: every element it displays as a block, a
// list item, a table or a table's caption, row or row group ends a line
// (and br, a forced line break); every table cell and every element it
// displays as an inline block (the form controls, marquee, meter,
// progress) is set apart by a blank, but select, whose options stand in
// rows (option and optgroup end lines), ends lines as a list does;
// everything else is inline. Besides:
// html, head and body are left out (a page may repeat them, and a parser
// drops the repeats; they hold the whole text anyway); title, hidden by
// the style sheet but shown as the window's caption, stands on a line of
// its own.
// title and textarea are text a reader sees, xmp is read as written; the
// content of script, style and template is code, and that of iframe,
// noembed and noframes is shown only by a browser without them: never
// text a reader sees, often markup itself. The void elements have no
// content; "special" marks the elements the tree builder calls so.
//
// Sorted by name, byte by byte, for the binary search.
const Entry kElements[] = {
    {"address", kBlock},
    {"applet", special(kInline)},
    {"area", kVoid},
    {"article", kBlock},
    {"aside", kBlock},
    {"base", kVoid},
    {"basefont", kVoid},
    {"bgsound", kVoid},
    {"blockquote", kBlock},
    {"br", with_void(kLine)},
    {"button", kApart},
    {"caption", kLine},
    {"center", kBlock},
    {"col", with_void(kLine)},
    {"colgroup", kLine},
    {"dd", closing_p(kLine)},
    {"details", kBlock},
    {"dialog", kBlock},
    {"dir", kBlock},
    {"div", kBlock},
    {"dl", kBlock},
    {"dt", closing_p(kLine)},
    {"embed", kVoid},
    {"fieldset", kBlock},
    {"figcaption", kBlock},
    {"figure", kBlock},
    {"footer", kBlock},
    {"form", kBlock},
    {"frame", kVoid},
    {"h1", kBlock},
    {"h2", kBlock},
    {"h3", kBlock},
    {"h4", kBlock},
    {"h5", kBlock},
    {"h6", kBlock},
    {"header", kBlock},
    {"hgroup", kBlock},
    {"hr", with_void(kBlock)},
    {"iframe", kDropped},
    {"image", kVoid},
    {"img", kVoid},
    {"input", with_void(kApart)},
    {"keygen", kVoid},
    {"legend", kLine},
    {"li", closing_p(kLine)},
    {"link", kVoid},
    {"listing", kBlock},
    {"main", kBlock},
    {"marquee", kApart},
    {"menu", kBlock},
    {"meta", kVoid},
    {"meter", kApart},
    {"nav", kBlock},
    {"noembed", kDropped},
    {"noframes", kDropped},
    {"object", special(kInline)},
    {"ol", kBlock},
    {"optgroup", kLine},
    {"option", kLine},
    {"p", kBlock},
    {"param", kVoid},
    {"plaintext", kPlaintext},
    {"pre", kBlock},
    {"progress", kApart},
    {"script", kScript},
    {"search", kBlock},
    {"section", kBlock},
    {"select", kLine},
    {"source", kVoid},
    {"style", kDropped},
    {"summary", kBlock},
    {"table", kBlock},
    {"tbody", kLine},
    {"td", kApart},
    {"template", kTemplate},
    {"textarea", kRcdataApart},
    {"tfoot", kLine},
    {"th", kApart},
    {"thead", kLine},
    {"title", kRcdataLine},
    {"tr", kLine},
    {"track", kVoid},
    {"ul", kBlock},
    {"wbr", kVoid},
    {"xmp", kRawKept},
};

// Byte-wise order of a table name and `length` bytes of `name` (which may
// hold any byte, NUL too).
int compare(const char* entry, const char* name, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    const auto e = static_cast<unsigned char>(entry[i]);
    const auto n = static_cast<unsigned char>(name[i]);
    if (e == 0) return -1;  // the entry is a beginning of the name
    if (e != n) return e < n ? -1 : 1;
  }
  return entry[length] == '\0' ? 0 : 1;
}

}  // namespace

ElementKind element_kind(const char* name, std::size_t length) {
  std::size_t low = 0;
  std::size_t high = sizeof kElements / sizeof kElements[0];
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    const int c = compare(kElements[mid].name, name, length);
    if (c == 0) return kElements[mid].kind;
    if (c < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return ElementKind();
}
