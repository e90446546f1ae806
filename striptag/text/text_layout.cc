#include "striptag/text/text_layout.h"

#include <cstdint>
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
// In the order of their names (the table is looked up by a hash of the
// name).
constexpr Entry kElements[] = {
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

constexpr std::size_t kElementCount = sizeof kElements / sizeof kElements[0];

// The elements found by a hash of their names: FNV-1a into a table of
// kSlots slots, a name's slot the first free one from its hash on. Every
// lookup of a tag's name (several in a line of text) takes a hash and one
// or two comparisons instead of a search of the sorted list.
constexpr std::size_t kSlots = 256;
static_assert(kElementCount < kSlots / 2, "the table stays at most half full");

constexpr std::uint32_t name_hash(const char* name, std::size_t length) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i)
    hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
  return hash;
}

constexpr std::size_t name_length(const char* name) {
  std::size_t n = 0;
  while (name[n] != '\0') ++n;
  return n;
}

struct Slots {
  // The index in kElements plus one; 0 is a free slot.
  unsigned char entry[kSlots];
};

constexpr Slots make_slots() {
  Slots slots{};
  for (std::size_t e = 0; e < kElementCount; ++e) {
    const char* name = kElements[e].name;
    std::size_t at = name_hash(name, name_length(name)) % kSlots;
    while (slots.entry[at] != 0) at = (at + 1) % kSlots;
    slots.entry[at] = static_cast<unsigned char>(e + 1);
  }
  return slots;
}

constexpr Slots kSlotTable = make_slots();

bool same_name(const char* entry, const char* name, std::size_t length) {
  // (The name may hold any byte, NUL too: the entry's end is checked after
  // its bytes matched.)
  std::size_t i = 0;
  while (i < length && entry[i] != '\0' && entry[i] == name[i]) ++i;
  return i == length && entry[length] == '\0';
}

}  // namespace

const ElementKind& element_kind(const char* name, std::size_t length) {
  return element_kind(name, length, name_hash(name, length));
}

const ElementKind& element_kind(const char* name, std::size_t length, std::uint32_t hash) {
  static constexpr ElementKind kOrdinary;
  std::size_t at = hash % kSlots;
  for (;;) {
    const unsigned e = kSlotTable.entry[at];
    if (e == 0) return kOrdinary;
    if (same_name(kElements[e - 1].name, name, length)) return kElements[e - 1].kind;
    at = (at + 1) % kSlots;
  }
}
