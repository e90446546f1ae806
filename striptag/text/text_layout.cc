#include "striptag/text/text_layout.h"

#include <cstring>

namespace {

struct Entry {
  const char* name;
  ElementKind kind;
};

constexpr ElementKind kLine{true, false, false, ContentKind::kMarkup};
constexpr ElementKind kCell{false, true, false, ContentKind::kMarkup};
constexpr ElementKind kTemplate{false, false, true, ContentKind::kMarkup};
constexpr ElementKind kRcdata{true, false, false, ContentKind::kRcdata};
constexpr ElementKind kRawKept{true, false, false, ContentKind::kRawKept};
constexpr ElementKind kPlaintext{true, false, false, ContentKind::kPlaintext};
constexpr ElementKind kScript{false, false, false, ContentKind::kScript};
constexpr ElementKind kDropped{false, false, false, ContentKind::kRawDropped};

// Sorted by name, byte by byte, for the binary search. html, head, body
// and form are left out: a page may repeat them, and a parser drops the
// repeats. title and textarea are text a reader sees, xmp is read as
// written; the content of script, style and template is code, and that
// of iframe, noembed and noframes is shown only by a browser without
// them: never text a reader sees, often markup itself.
const Entry kElements[] = {
    {"address", kLine},
    {"article", kLine},
    {"aside", kLine},
    {"blockquote", kLine},
    {"br", kLine},
    {"caption", kLine},
    {"center", kLine},
    {"dd", kLine},
    {"details", kLine},
    {"dialog", kLine},
    {"dir", kLine},
    {"div", kLine},
    {"dl", kLine},
    {"dt", kLine},
    {"fieldset", kLine},
    {"figcaption", kLine},
    {"figure", kLine},
    {"footer", kLine},
    {"h1", kLine},
    {"h2", kLine},
    {"h3", kLine},
    {"h4", kLine},
    {"h5", kLine},
    {"h6", kLine},
    {"header", kLine},
    {"hgroup", kLine},
    {"hr", kLine},
    {"iframe", kDropped},
    {"legend", kLine},
    {"li", kLine},
    {"listing", kLine},
    {"main", kLine},
    {"menu", kLine},
    {"nav", kLine},
    {"noembed", kDropped},
    {"noframes", kDropped},
    {"ol", kLine},
    {"optgroup", kLine},
    {"option", kLine},
    {"p", kLine},
    {"plaintext", kPlaintext},
    {"pre", kLine},
    {"script", kScript},
    {"section", kLine},
    {"style", kDropped},
    {"summary", kLine},
    {"table", kLine},
    {"tbody", kLine},
    {"td", kCell},
    {"template", kTemplate},
    {"textarea", kRcdata},
    {"tfoot", kLine},
    {"th", kCell},
    {"thead", kLine},
    {"title", kRcdata},
    {"tr", kLine},
    {"ul", kLine},
    {"xmp", kRawKept},
};

// Byte-wise order of a table name and `length` bytes of `name`.
int compare(const char* entry, const char* name, std::size_t length) {
  const int c = std::strncmp(entry, name, length);
  if (c != 0) return c;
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
