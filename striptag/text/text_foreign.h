// The open elements of svg and math content, as far as reading the text
// needs them: the HTML tree builder reads a tag inside svg or math by other
// rules than in HTML (a self-closing tag is closed, style, script and title
// are ordinary elements, CDATA sections are text), except at the standard's
// integration points, where HTML goes on (svg foreignObject, desc and title,
// math annotation-xml given as HTML: HTML integration points; math mi, mo,
// mn, ms and mtext: text integration points). Outside svg and math nothing
// is kept here. Fixed in size: past kDepth open elements, the deeper ones
// are only counted.
#ifndef STRIPTAG_TEXT_FOREIGN_H_
#define STRIPTAG_TEXT_FOREIGN_H_

#include <cstddef>
#include <cstdint>

#include "striptag/text/text_layout.h"

/// A tag's name as the foreign rules compare it: a hash of its lower-case
/// bytes and its length.
struct TagName {
  std::uint32_t hash = 2166136261u;
  std::uint32_t length = 0;

  void add(unsigned char lower_byte) {
    hash = (hash ^ lower_byte) * 16777619u;
    ++length;
  }
  bool operator==(const TagName& other) const {
    return hash == other.hash && length == other.length;
  }
};

/// What the text makes of an element of svg or math (a table like the one of
/// the HTML elements): the content of script and style is code, and that of
/// math annotation and annotation-xml the formula in another form (its TeX
/// source, say), never text a reader sees: dropped; svg text, title and desc
/// (drawn text, a tooltip, a description) are kept, each set apart by a
/// blank; the text of every other element is kept as it runs.
struct ForeignKind {
  bool html_point = false;  ///< an HTML integration point (svg foreignObject, desc, title)
  bool text_point = false;  ///< a math text integration point (mi, mo, mn, ms, mtext)
  bool annotation_xml = false;
  bool dropped = false;
  bool apart = false;
  bool special = false;     ///< what the tree builder calls special
};

/// The kind of the element named by the `length` lower-case bytes at `name`
/// in svg (`svg` true) or math.
ForeignKind foreign_kind(bool svg, const unsigned char* name, std::size_t length);

/// True when a start tag of this (lower-case) name ends svg and math
/// content: the tree builder closes every open svg and math element up to
/// the nearest HTML element or integration point, and reads the tag as
/// HTML. (font breaks out only with a color, face or size attribute.)
bool breaks_out_of_foreign(const unsigned char* name, std::size_t length);

/// What an open element is, one bit each.
enum : std::uint32_t {
  kOpenSvg = 1 << 0,
  kOpenMath = 1 << 1,
  kOpenHtml = 1 << 2,  ///< an HTML element inside an integration point
  kOpenHtmlPoint = 1 << 3,
  kOpenTextPoint = 1 << 4,
  kOpenAnnotationXml = 1 << 5,
  kOpenDropped = 1 << 6,
  kOpenApart = 1 << 7,
  kOpenLine = 1 << 8,
  kOpenSpecial = 1 << 9,
  kOpenScopeMarker = 1 << 10,  ///< a p or li beneath it is out of reach
  kOpenLi = 1 << 11,
  kOpenDdDt = 1 << 12,
  kOpenP = 1 << 13,
  kOpenTemplate = 1 << 14,
  kOpenAddressDivP = 1 << 15,  ///< address, div or p: no bar to closing an li
};

/// The stack of open elements from the outermost svg or math on.
class ForeignStack {
 public:
  static constexpr std::size_t kDepth = 128;

  /// True inside svg or math (or an HTML element within them).
  bool active() const { return depth_ != 0; }
  /// The bits of the current element (0 outside).
  std::uint32_t top() const;
  /// True when the current element is an svg or math element (the
  /// tokenizer's "adjusted current node is not an HTML element").
  bool foreign_current() const { return (top() & (kOpenSvg | kOpenMath)) != 0; }
  /// True when a start tag of this name is read by the HTML rules here.
  bool start_tag_is_html(const unsigned char* name, std::size_t length) const;
  /// True when text here is read by the HTML rules (a NUL dropped, not
  /// U+FFFD).
  bool text_is_html() const {
    return !active() || (top() & (kOpenHtml | kOpenHtmlPoint | kOpenTextPoint)) != 0;
  }
  /// True while an open element drops its text.
  bool dropping() const { return dropped_ != 0; }

  /// Opens an element.
  void push(TagName name, std::uint32_t bits);

  /// Which of the open elements to close, for the sink: each closed element
  /// that ends a line or is set apart gives its line end or blank.
  struct Closed {
    bool line = false;
    bool apart = false;
    std::uint32_t templates = 0;  ///< HTML templates among them
  };

  /// Closes the `count` innermost open elements.
  Closed pop(std::size_t count);
  /// Closes every open element.
  Closed clear() { return pop(depth_); }
  /// Closes svg and math elements until the current one is an HTML element
  /// or an integration point (or none is left).
  Closed pop_foreign();

  /// The end tag rules when the current element is an svg or math element:
  /// the number of open elements the end tag `name` closes, when it names
  /// one of the svg and math elements above the innermost HTML element;
  /// else 0, and `*html` true when an HTML element inside is reached (the
  /// HTML rules decide), false when none is (it closes every open element
  /// and one outside: the caller clears the stack).
  std::size_t foreign_end(TagName name, bool* html) const;
  /// The HTML rules for an end tag inside an integration point: the number
  /// of elements the end tag `name` closes (0: it is ignored); `*outside`
  /// true when no open element stops it (it closes them all, and an
  /// element outside svg and math).
  std::size_t html_end(TagName name, bool* outside) const;
  /// The number of elements to close before an HTML start tag inside an
  /// integration point: for an li (`list_item` kOpenLi) an open li, for a dd
  /// or dt (kOpenDdDt) an open dd or dt; then, when it `closes_p`, an open p.
  std::size_t implied_end(bool closes_p, std::uint32_t list_item) const;

 private:
  struct Entry {
    TagName name;
    std::uint32_t bits;
  };

  // The entry `i` below the top (0: the current one); only for i < depth_
  // and i < stored entries.
  const Entry& below(std::size_t i) const { return entries_[stored() - 1 - i]; }
  std::size_t stored() const { return depth_ < kDepth ? depth_ : kDepth; }

  Entry entries_[kDepth] = {};
  std::size_t depth_ = 0;     // open elements, counted past kDepth
  std::size_t dropped_ = 0;   // stored entries that drop their text
};

#endif  // STRIPTAG_TEXT_FOREIGN_H_
