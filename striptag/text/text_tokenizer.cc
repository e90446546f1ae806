/*
 * Turns a page's bytes into its readable text with a state machine over the tag, comment,
 * reference and raw-text states of HTML tokenizing. `feed` can take the page in pieces of any
 * size, because every half-read construct (a tag name, an attribute, a comment, a reference, a
 * possible raw-text end tag) lives in member fields and goes on in the next piece. Plain text goes
 * through `text_and_tags` and `text_run_of`, which copy whole runs straight into the sink's area.
 * Tags go through `tag_name` and `skip_attributes` to `emit_tag`, which uses `foreign_` to route
 * them to `html_tag`, `foreign_tag` or the HTML-inside-foreign paths; these emit line ends and
 * spaces and may switch into a raw-text state. `finish` writes out whatever construct is still
 * half read as literal text, resets the state and calls `sink.finish()`.
 */
#include "striptag/text/text_tokenizer.h"

#include <cstring>

#include "striptag/text/text_scan.h"

// `state_` is where `feed` is. `text_state_` holds the text state that a reference, a raw-text '<'
// or a failed end tag goes back to.
enum TextTokenizer::State : unsigned char {
  kData,  // must be the first: a new tokenizer starts here
  kRcdata,
  kCdata,
  kCdataBracket,
  kCdataOpen,
  kRawKept,
  kRawDropped,
  kPlaintext,
  kTagOpen,
  kEndTagOpen,
  kTagName,
  kBeforeAttrName,
  kAttrName,
  kAfterAttrName,
  kBeforeAttrValue,
  kAttrValueDouble,
  kAttrValueSingle,
  kAttrValueUnquoted,
  kAfterAttrValue,
  kSelfClosing,
  kMarkupDecl,
  kMarkupDeclDash,
  kCommentStart,
  kCommentStartDash,
  kComment,
  kCommentEndDash,
  kCommentEnd,
  kCommentEndBang,
  kBogusComment,
  kRawLessThan,
  kRawEndTagOpen,
  kRawEndTagName,
  kScriptData,
  kScriptLessThan,
  kScriptEscapeStart,
  kScriptEscapeStartDash,
  kScriptEscaped,
  kScriptEscapedDash,
  kScriptEscapedDashDash,
  kScriptEscapedLessThan,
  kScriptDoubleEscapeStart,
  kScriptDoubleEscaped,
  kScriptDoubleEscapedDash,
  kScriptDoubleEscapedDashDash,
  kScriptDoubleEscapedLessThan,
  kScriptDoubleEscapeEnd,
  kCharRef,
  kNamedRef,
  kNumericRef,
  kHexStart,
  kHex,
  kDecimal,
};

namespace {

// The standard's ASCII white space. '\v' is not in it, so a vertical tab is kept as text.
bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
// OR-ing 0x20 folds 'A'..'Z' onto 'a'..'z'. Only the bytes 0x41..0x5A and 0x61..0x7A land in that
// range, so no other byte passes.
bool is_alpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_alnum(unsigned char c) { return is_alpha(c) || is_digit(c); }
// ASCII only: bytes from 0x80 up are returned unchanged, as the tag and attribute comparisons
// need.
unsigned char lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c | 0x20) : c;
}
// Gives -1 for any non-hex byte, which the reference states test with `>= 0`. For example 'F'
// folds to 'f' and gives 15.
int hex_value(unsigned char c) {
  if (is_digit(c)) return c - '0';
  c = static_cast<unsigned char>(c | 0x20);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// `kCdataOpen` starts matching at index 1, because `kMarkupDecl` has already taken the '['.
constexpr char kCdataOpening[] = "[CDATA[";

// Whether the `length` bytes of `name` are the literal `word` (its length
// known where the call is compiled).
template <std::size_t N>
bool is_name(const unsigned char* name, std::size_t length, const char (&word)[N]) {
  // N - 1 leaves out the literal's terminating NUL: "meta" has N = 5, so exactly 4 bytes are
  // compared.
  return length == N - 1 && std::memcmp(name, word, N - 1) == 0;
}

// The same test for a word known only at run time, as with the pointers in `kMarkers`.
bool is_name_text(const unsigned char* name, std::size_t length, const char* word) {
  return std::strlen(word) == length && std::memcmp(name, word, length) == 0;
}

// The bytes that end a tag's name: white space, '/' and '>'.
struct NameEnds {
  // Indexed by the byte itself. It starts zeroed, so only the listed bytes are true.
  bool end[256];
};
constexpr NameEnds make_name_ends() {
  NameEnds t{};
  for (const char c : {' ', '\t', '\n', '\f', '\r', '/', '>'}) t.end[static_cast<unsigned char>(c)] = true;
  return t;
}
// Built once at compile time, so `tag_name`'s loop is a single table lookup per byte.
constexpr NameEnds kNameEnds = make_name_ends();

// Compared with `tmp_`, which the double-escape states fill with lowered letters, so "<SCRIPT"
// counts too.
constexpr unsigned char kScript[] = {'s', 'c', 'r', 'i', 'p', 't'};

// Moves *p past the next `byte`: true when there is one before `end`, else
// *p goes to `end`.
bool skip_past(const unsigned char** p, const unsigned char* end, unsigned char byte) {
  // Searches only the rest of the piece. On failure *p goes to `end`, so the calling state simply
  // resumes in the next piece.
  const void* at = std::memchr(*p, byte, static_cast<std::size_t>(end - *p));
  if (at == nullptr) {
    *p = end;
    return false;
  }
  *p = static_cast<const unsigned char*>(at) + 1;
  return true;
}

}  // namespace

// The length comes from `strlen`, so the text must be NUL-terminated and cannot itself hold a NUL.
void TextTokenizer::emit_ascii(const char* text, TextSink& sink) {
  emit_text(reinterpret_cast<const unsigned char*>(text), std::strlen(text), sink);
}

// The stop table and the wide scanner are picked at compile time for each set of extra stop bytes.
// The result points at the first byte not consumed: a '<', '&' or ']' for the caller, or `end`.
// Runs of white space are emitted as one space, a no-break space as a space, another 0xC2 byte as
// text, and a NUL as described below.
template <unsigned char kExtra1, unsigned char kExtra2>
const unsigned char* TextTokenizer::text_run_of(const unsigned char* p, const unsigned char* end,
                                                bool markup, TextSink& sink) {
  const text_scan::Stops& stops = text_scan::kStopsOf<kExtra1, kExtra2>;
  while (p < end) {
    // Plain text, single blanks between words included (where it starts
    // with a byte that stops, it is empty).
    if (!stops.stop[*p]) {
      const unsigned char* start = p;
      // When muted, the run is only skipped; nothing is copied into the sink.
      if (muted_) {
        p = text_scan::run_end<kExtra1, kExtra2>(start, end);
      } else {
        // Copied as it is looked at (the sink's area has room for the
        // copy's slack).
        p = text_scan::copy_run<kExtra1, kExtra2>(start, end, sink.text_place());
        sink.took_text(static_cast<std::size_t>(p - start));
      }
      // The piece ended inside the run; p is `end` and the run goes on in the next piece.
      if (p == end) break;
    }
    const unsigned char c = *p;
    if (is_space(c)) {
      emit_space(sink);
      // Collapses any mix of white space to a single space: "a \r\n b" gives one space between the
      // letters.
      while (++p < end && is_space(*p)) {
      }
    } else if (c == 0xC2) {
      // C2 A0 is the UTF-8 no-break space, which is shown as an ordinary space.
      if (p + 1 < end && p[1] == 0xA0) {
        emit_space(sink);
        p += 2;
      } else {
        // Any other 0xC2 sequence is passed on as its lead byte plus the next byte. At the piece's
        // end only the lead byte goes, and the next piece carries the rest.
        const std::size_t n = p + 1 < end ? 2 : 1;
        emit_text(p, n, sink);
        p += n;
      }
    } else if (c == 0) {
      // A NUL in a page's text is dropped; in escapable or raw text, and
      // in svg or math, it stands for U+FFFD.
      if (!markup || !foreign_.text_is_html()) emit_character(0xFFFD, sink);
      ++p;
    } else {
      break;  // '<', '&' or ']'
    }
  }
  return p;
}

// The bytes that end a run of plain text besides white space, NUL and 0xC2
// (text_scan.h): in markup '<' and '&', in raw text '<', in a CDATA
// section ']'.
const unsigned char* TextTokenizer::text_run(const unsigned char* p, const unsigned char* end,
                                             bool markup, TextSink& sink) {
  // `kRcdata` falls to the default and keeps '&' as a stop, so references are still resolved in
  // escapable text. `kRawKept` stops only at '<'.
  switch (state_) {
    case kPlaintext:
      return text_run_of<0, 0>(p, end, markup, sink);
    case kRawKept:
      return text_run_of<'<', 0>(p, end, markup, sink);
    case kCdata:
      return text_run_of<']', 0>(p, end, markup, sink);
    default:
      return text_run_of<'<', '&'>(p, end, markup, sink);
  }
}

// Alternates text runs and tags without going back to `feed`'s switch while the state stays in
// text. It returns at the piece's end, or as soon as a tag or reference leaves some other state to
// finish.
const unsigned char* TextTokenizer::text_and_tags(const unsigned char* p, const unsigned char* end,
                                                  TextSink& sink) {
  for (;;) {
    // The text state before the stop byte, which is the state a reference or tag must bring back.
    const State text = state_;
    // Only `kData` passes `markup` as true, so in escapable and raw text a NUL becomes U+FFFD.
    p = text == kData ? text_run_of<'<', '&'>(p, end, true, sink) : text_run(p, end, false, sink);
    if (p == end) return p;
    // In `kData` and `kRcdata` the only other stop met here is '&'.
    if (*p != '<') {
      text_state_ = text;
      // The fast path resolves the five common names only when the whole name is in this piece.
      // Otherwise `state_` stays `kCharRef` and `feed` reads the name byte by byte, which also
      // covers forms like "&amp" without ';'.
      state_ = kCharRef;
      ++p;
      common_reference(&p, end, sink);
      if (state_ != text) return p;
      continue;
    }
    ++p;
    // In escapable or raw text a '<' may begin the element's end tag, which the `kRawLessThan`
    // states decide.
    if (text != kData) {
      state_ = kRawLessThan;
      return p;
    }
    // The name of a start or end tag that follows at once is read here, as
    // the states kTagOpen and kEndTagOpen would begin it.
    state_ = kTagOpen;
    // "<p>" is read here to its '>' without a pass through `feed`.
    if (p < end && is_alpha(*p)) {
      start_tag_name(*p, false);
      p = tag_name(p + 1, end, sink);
    } else if (end - p >= 2 && *p == '/' && is_alpha(p[1])) {
      start_tag_name(p[1], true);
      p = tag_name(p + 2, end, sink);
    } else {
      return p;
    }
    // The tag is unfinished, or it opened raw text or some other text state; `feed` carries on
    // from there.
    if (state_ != kData) return p;
  }
}

// A fast path for tags whose attributes are not captured. It skips names and quoted values without
// storing them. On any other form it sets `state_` and returns at the byte that state must read
// next, so the full states give the same result.
const unsigned char* TextTokenizer::skip_attributes(const unsigned char* p, const unsigned char* end,
                                                    TextSink& sink) {
  for (;;) {
    // Before an attribute's name.
    while (p < end && is_space(*p)) ++p;
    if (p == end) {
      state_ = kBeforeAttrName;
      return p;
    }
    // Ends the tag; the returned pointer is past the '>'.
    if (*p == '>') {
      emit_tag(sink);
      return p + 1;
    }
    if (*p == '/') {
      state_ = kSelfClosing;
      return p + 1;
    }
    // Its name ('=' too begins one here), then at once '=' and a quoted
    // value; anything else is read on by the states.
    ++p;
    while (p < end && !is_space(*p) && *p != '/' && *p != '>' && *p != '=') ++p;
    // A name followed by white space, '/', '>' or the piece's end is left to `kAttrName`, which
    // handles each of these.
    if (p == end || *p != '=') {
      state_ = kAttrName;
      return p;
    }
    ++p;
    // Unquoted values and an '=' at the piece's end go to the states.
    if (p == end || (*p != '"' && *p != '\'')) {
      state_ = kBeforeAttrValue;
      return p;
    }
    const unsigned char quote = *p++;
    // A value still open at the piece's end stays in its quoted state, so the next piece goes on
    // looking for the closing quote.
    if (!skip_past(&p, end, quote)) {
      state_ = quote == '"' ? kAttrValueDouble : kAttrValueSingle;
      return p;
    }
    // After the value: white space goes on to the next attribute.
    if (p == end || !is_space(*p)) {
      state_ = kAfterAttrValue;
      return p;
    }
    ++p;
  }
}

// Resets every per-tag field before a new tag's name. `name_` holds the lowered name; `tag_name_`
// adds up every byte of it, for the `hash` that `emit_tag` passes to `element_kind`.
void TextTokenizer::start_tag_name(unsigned char c, bool end_tag) {
  end_tag_ = end_tag;
  self_closing_ = false;
  closing_raw_ = false;
  capture_ = false;
  name_unknown_ = false;
  name_[0] = lower(c);
  name_length_ = 1;
  tag_name_ = TagName();
  tag_name_.add(name_[0]);
}

const unsigned char* TextTokenizer::tag_name(const unsigned char* p, const unsigned char* end,
                                             TextSink& sink) {
  state_ = kTagName;
  // The loop works on local copies and stores them back before any return, so a name cut off by
  // the piece's end resumes in `kTagName` with nothing lost.
  TagName name = tag_name_;
  std::size_t length = name_length_;
  bool unknown = name_unknown_;
  for (; p < end && !kNameEnds.end[*p]; ++p) {
    const unsigned char c = lower(*p);
    name.add(c);
    // A NUL (U+FFFD in a name) makes no name that means something here.
    if (length == kNameRoom || c == 0)
      unknown = true;
    else
      name_[length++] = c;
  }
  tag_name_ = name;
  name_length_ = length;
  name_unknown_ = unknown;
  // The piece ended inside the name; `state_` stays `kTagName`.
  if (p == end) return p;
  if (*p == '>') {
    emit_tag(sink);
  } else {
    // `begin_attributes` must decide `capture_` before any attribute is read.
    state_ = *p == '/' ? kSelfClosing : kBeforeAttrName;
    begin_attributes();
    // The fast skip is used only when nothing is captured and a '/' has not sent the tag to
    // `kSelfClosing`.
    if (state_ == kBeforeAttrName && !capture_) return skip_attributes(p + 1, end, sink);
  }
  return p + 1;
}

// *at points just past the '&'. On success the character is emitted and *at moves past the ';'.
// Otherwise nothing changes, and the tokenizer stays in `kCharRef` for `feed`.
void TextTokenizer::common_reference(const unsigned char** at, const unsigned char* end,
                                     TextSink& sink) {
  // Each of these names ends with ';' and begins no longer name: read
  // through the states, it is resolved at its ';' to its one character.
  struct Common {
    const char* name;
    std::size_t length;
    char32_t character;
  };
  static constexpr Common kAmp{"amp;", 4, '&'}, kLt{"lt;", 3, '<'}, kGt{"gt;", 3, '>'},
      kNbsp{"nbsp;", 5, 0xA0}, kQuot{"quot;", 5, '"'};
  const unsigned char* p = *at;
  // With nothing left in the piece, `kCharRef` reads the next byte in the next piece or in
  // `finish`.
  if (p == end) return;
  const Common* common = nullptr;
  switch (*p) {
    case 'a': common = &kAmp; break;
    case 'l': common = &kLt; break;
    case 'g': common = &kGt; break;
    case 'n': common = &kNbsp; break;
    case 'q': common = &kQuot; break;
    default: return;
  }
  // The whole name with its ';' must lie inside this piece. "&lt" at the piece's end goes the slow
  // way.
  if (static_cast<std::size_t>(end - p) < common->length ||
      std::memcmp(p, common->name, common->length) != 0)
    return;
  emit_character(common->character, sink);
  *at = p + common->length;
  // The state is restored only on success; `text_and_tags` tests exactly this to know whether to
  // go on.
  state_ = text_state_;
}

// Only start tags of meta, font and annotation-xml with known names keep their attributes. These
// are read by `look_at_meta`, `foreign_tag`'s font test and the annotation-xml encoding test.
// Every attribute slot is cleared first.
void TextTokenizer::begin_attributes() {
  if (capture_ || end_tag_ || name_unknown_) return;
  if (!is_name(name_, name_length_, "meta") && !is_name(name_, name_length_, "font") &&
      !is_name(name_, name_length_, "annotation-xml"))
    return;
  capture_ = true;
  attr_ = kAttrNone;
  for (std::size_t i = 0; i < kAttrCount; ++i) {
    attr_seen_[i] = false;
    value_length_[i] = 0;
    value_long_[i] = false;
  }
}

// `attr_` stays `kAttrNone` until `end_attribute_name` knows the name, so no value bytes are
// stored before then.
void TextTokenizer::begin_attribute_name() {
  attr_ = kAttrNone;
  attr_name_length_ = 0;
  attr_name_long_ = false;
}

// Bytes past `kAttrNameRoom` mark the name as long, so it matches no name at all.
void TextTokenizer::add_to_attribute_name(unsigned char c) {
  if (attr_name_length_ == kAttrNameRoom)
    attr_name_long_ = true;
  else
    attr_name_[attr_name_length_++] = lower(c);
}

// Maps the finished name to its slot. `color`, `face` and `size` share `kAttrFont`, so any one of
// them marks it seen.
void TextTokenizer::end_attribute_name() {
  attr_ = kAttrNone;
  if (attr_name_long_) return;
  const unsigned char* n = attr_name_;
  const std::size_t len = attr_name_length_;
  Attr attr = kAttrNone;
  if (is_name(n, len, "charset"))
    attr = kAttrCharset;
  else if (is_name(n, len, "http-equiv"))
    attr = kAttrHttpEquiv;
  else if (is_name(n, len, "content"))
    attr = kAttrContent;
  else if (is_name(n, len, "encoding"))
    attr = kAttrEncoding;
  else if (is_name(n, len, "color") || is_name(n, len, "face") || is_name(n, len, "size"))
    attr = kAttrFont;
  // Of two attributes of one name, the first counts.
  if (attr == kAttrNone || attr_seen_[attr]) return;
  attr_seen_[attr] = true;
  attr_ = attr;
}

void TextTokenizer::add_to_value(const unsigned char* p, std::size_t n) {
  if (attr_ == kAttrNone || n == 0) return;
  std::size_t& length = value_length_[attr_];
  // The test is written as a subtraction so it cannot overflow. If 3 bytes of room are left and n
  // is 5, 3 bytes are kept and `value_long_` is set, after which `attribute_is` and `look_at_meta`
  // ignore that value.
  if (n > kValueRoom - length) {
    value_long_[attr_] = true;
    n = kValueRoom - length;
  }
  std::memcpy(value_[attr_] + length, p, n);
  length += n;
}

// Compares case-insensitively but at the exact length, so "Content-Type" matches "content-type".
// `lower_text` must already be lowercase.
bool TextTokenizer::attribute_is(Attr attr, const char* lower_text) const {
  const std::size_t n = std::strlen(lower_text);
  if (!attr_seen_[attr] || value_long_[attr] || value_length_[attr] != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (lower(value_[attr][i]) != static_cast<unsigned char>(lower_text[i])) return false;
  return true;
}

// A value that was too long is passed as null. The first meta that `meta_charset` accepts fixes
// the declared charset and stops the watch.
void TextTokenizer::look_at_meta() {
  if (!watch_charset_ || !capture_) return;
  const bool charset = attr_seen_[kAttrCharset] && !value_long_[kAttrCharset];
  const bool content = attr_seen_[kAttrContent] && !value_long_[kAttrContent];
  TextCharset found;
  if (meta_charset(charset ? value_[kAttrCharset] : nullptr, value_length_[kAttrCharset],
                   attribute_is(kAttrHttpEquiv, "content-type"),
                   content ? value_[kAttrContent] : nullptr, value_length_[kAttrContent],
                   &found)) {
    declared_ = true;
    declared_charset_ = found;
    watch_charset_ = false;
  }
}

// In escapable and kept raw text, a '<' or "</" that turns out not to start the end tag is shown.
// In dropped raw text and in script it is not, since there `text_state_` is some other state.
bool TextTokenizer::content_kept() const {
  return text_state_ == kRcdata || text_state_ == kRawKept;
}

// `tmp_` holds the letters as written and `raw_name_` holds them lowered, so "</TITLE" ends title.
bool TextTokenizer::appropriate_end() const {
  if (tmp_length_ != raw_name_length_) return false;
  for (std::size_t i = 0; i < tmp_length_; ++i)
    if (lower(tmp_[i]) != raw_name_[i]) return false;
  return true;
}

// The state goes back to data first; `html_tag` may then move it into a raw or escapable text
// state.
void TextTokenizer::emit_tag(TextSink& sink) {
  state_ = kData;
  text_state_ = kData;
  static constexpr ElementKind kOrdinary;
  // An unknown name gets a default-constructed `ElementKind`.
  const ElementKind& kind = name_unknown_ ? kOrdinary
                                          : element_kind(reinterpret_cast<const char*>(name_),
                                                        name_length_, tag_name_.hash);
  // The end of raw or escapable text closes the element that holds it,
  // whatever else is open.
  if (closing_raw_) {
    html_tag(kind, sink);
    return;
  }
  if (end_tag_) {
    if (!foreign_.active())
      html_tag(kind, sink);
    else if (foreign_.foreign_current())
      foreign_tag(kind, sink);
    else
      html_end_inside_foreign(kind, sink);
    return;
  }
  // Inside foreign content, a start tag that `start_tag_is_html` does not accept is read as svg or
  // math.
  if (foreign_.active() && (name_unknown_ || !foreign_.start_tag_is_html(name_, name_length_))) {
    foreign_tag(kind, sink);
    return;
  }
  // The first letter is enough to tell svg from math here.
  if (!name_unknown_ &&
      (is_name(name_, name_length_, "svg") || is_name(name_, name_length_, "math"))) {
    open_foreign(name_[0] == 's');
    return;
  }
  if (foreign_.active()) html_start_inside_foreign(kind);
  html_tag(kind, sink);
}

// A self-closed svg or math opens nothing, so there is nothing to push.
void TextTokenizer::open_foreign(bool svg) {
  // The svg or math element itself shows nothing of its own.
  if (!self_closing_) foreign_.push(tag_name_, svg ? kOpenSvg : kOpenMath);
}

void TextTokenizer::show_closed(const ForeignStack::Closed& closed, TextSink& sink) {
  // Lowers the depth by the closed templates but never below zero: a depth of 1 with 3 closed
  // gives 0.
  template_depth_ -= closed.templates < template_depth_ ? closed.templates : template_depth_;
  update_muted();
  if (closed.line) emit_line(sink);
  if (closed.apart) emit_space(sink);
}

void TextTokenizer::foreign_tag(const ElementKind& html_kind, TextSink& sink) {
  const std::size_t length = name_length_;  // (of a known name)
  if (end_tag_) {
    // (A newer revision of the standard also lets </p> and </br> break
    // out; the parsers in use do not, nor does this.)
    bool html = false;
    // `closing` is how many stack entries the end tag closes, 0 if none. `html` is set when an
    // HTML element on the stack should take it instead.
    const std::size_t closing = foreign_.foreign_end(tag_name_, &html);
    if (closing != 0) {
      show_closed(foreign_.pop(closing), sink);
    } else if (html) {
      html_end_inside_foreign(html_kind, sink);
    } else if (html_kind.content == ContentKind::kMarkup && !html_kind.void_ &&
               (html_kind.ends_line || html_kind.apart)) {
      // It names no open element of svg or math: a block or cell outside,
      // that the svg or math content stands in, is closed with it. (The
      // end tag of another element is ignored by the tree builder, which
      // meets a block or cell before any such element outside.)
      show_closed(foreign_.clear(), sink);
      html_tag(html_kind, sink);
    }
    return;
  }
  // Breakout start tags, and a font with color, face or size, leave foreign content and are read
  // as HTML.
  if (!name_unknown_ && (breaks_out_of_foreign(name_, length) ||
                         (capture_ && attr_seen_[kAttrFont] && is_name(name_, length, "font")))) {
    show_closed(foreign_.pop_foreign(), sink);
    if (foreign_.active()) html_start_inside_foreign(html_kind);
    html_tag(html_kind, sink);
    return;
  }
  // The element's kind is looked up in the svg or the math table, depending on the innermost open
  // foreign element.
  const bool svg = (foreign_.top() & kOpenSvg) != 0;
  const ForeignKind kind = name_unknown_ ? ForeignKind() : foreign_kind(svg, name_, length);
  std::uint32_t bits = svg ? kOpenSvg : kOpenMath;
  if (kind.html_point) bits |= kOpenHtmlPoint;
  if (kind.text_point) bits |= kOpenTextPoint;
  if (kind.dropped) bits |= kOpenDropped;
  if (kind.apart) bits |= kOpenApart;
  if (kind.special) bits |= kOpenSpecial;
  // An annotation-xml whose encoding is text/html or application/xhtml+xml also becomes a point
  // where HTML is read.
  if (kind.annotation_xml) {
    bits |= kOpenAnnotationXml;
    if (attribute_is(kAttrEncoding, "text/html") ||
        attribute_is(kAttrEncoding, "application/xhtml+xml"))
      bits |= kOpenHtmlPoint;
  }
  // A space is emitted even for a self-closed element, which then pushes nothing.
  if (kind.apart) emit_space(sink);
  if (self_closing_) return;
  foreign_.push(tag_name_, bits);
  update_muted();
}

void TextTokenizer::html_end_inside_foreign(const ElementKind& kind, TextSink& sink) {
  bool outside = false;
  const std::size_t closing = foreign_.html_end(tag_name_, &outside);
  // A count of 0 means no open element on the stack matches the name.
  if (closing == 0) {
    // An end tag the tree builder ignores; "</br>" is read as "<br>".
    if (!name_unknown_ && is_name(name_, name_length_, "br")) emit_line(sink);
    return;
  }
  show_closed(foreign_.pop(closing), sink);
  if (outside) {
    html_tag(kind, sink);
  } else if (kind.apart) {
    emit_space(sink);  // (the closed element's line end is shown)
  }
}

// Keeps HTML elements opened inside svg or math on `foreign_`, with bits for the scope and
// implied-end rules, so their end tags can be matched later.
void TextTokenizer::html_start_inside_foreign(const ElementKind& kind) {
  // What does not stay open: the elements without content or with text
  // of their own (their end tag closes them).
  if (kind.void_ || kind.content != ContentKind::kMarkup) return;
  const bool li = !name_unknown_ && is_name(name_, name_length_, "li");
  const bool dd_dt = !name_unknown_ && (is_name(name_, name_length_, "dd") ||
                                        is_name(name_, name_length_, "dt"));
  // Asks how many open elements this start tag closes by itself, given whether it closes a p and
  // whether it is li or dd/dt. These are popped without `show_closed`.
  const std::size_t implied =
      foreign_.implied_end(kind.closes_p, li ? kOpenLi : dd_dt ? kOpenDdDt : 0u);
  // (The start tag ends the line the closed elements would.)
  if (implied != 0) foreign_.pop(implied);
  std::uint32_t bits = kOpenHtml;
  if (kind.special) bits |= kOpenSpecial;
  if (kind.ends_line) bits |= kOpenLine;
  if (kind.apart) bits |= kOpenApart;
  if (kind.template_) bits |= kOpenTemplate;
  if (li) bits |= kOpenLi;
  if (dd_dt) bits |= kOpenDdDt;
  if (!name_unknown_) {
    const bool p = is_name(name_, name_length_, "p");
    if (p) bits |= kOpenP;
    if (p || is_name(name_, name_length_, "div") || is_name(name_, name_length_, "address"))
      bits |= kOpenAddressDivP;
    // These elements mark scope boundaries for matching end tags.
    static const char* const kMarkers[] = {"applet", "caption", "table",  "td",
                                           "th",     "marquee", "object", "template",
                                           "button", "html"};
    for (const char* marker : kMarkers)
      if (is_name_text(name_, name_length_, marker)) bits |= kOpenScopeMarker;
  }
  foreign_.push(tag_name_, bits);
}

// A template start or end tag changes only the depth and the muting. Any other tag may end a line
// or set words apart. A start tag of a raw or escapable element also switches the state and stores
// its name, so its end tag can be found.
void TextTokenizer::html_tag(const ElementKind& kind, TextSink& sink) {
  if (end_tag_) {
    if (kind.template_) {
      if (template_depth_ > 0) --template_depth_;
      update_muted();
      return;
    }
  } else if (kind.template_) {
    ++template_depth_;
    update_muted();
    return;
  }
  if (kind.ends_line) emit_line(sink);
  if (kind.apart) emit_space(sink);
  // End tags change nothing past the line end and the space.
  if (end_tag_) return;
  if (!name_unknown_ && watch_charset_ && is_name(name_, name_length_, "meta")) look_at_meta();
  switch (kind.content) {
    case ContentKind::kMarkup:
      return;
    case ContentKind::kRcdata:
      state_ = kRcdata;
      break;
    case ContentKind::kRawKept:
      state_ = kRawKept;
      break;
    case ContentKind::kRawDropped:
      state_ = kRawDropped;
      break;
    case ContentKind::kScript:
      state_ = kScriptData;
      break;
    case ContentKind::kPlaintext:
      state_ = kPlaintext;
      break;
  }
  // `text_state_` is set so that a '<' or a reference inside the content comes back here.
  text_state_ = state_;
  // Stores the lowered name for `appropriate_end`.
  std::memcpy(raw_name_, name_, name_length_);
  raw_name_length_ = name_length_;
}

// Emits the longest full name matched, then any bytes read past it as text; 4 bytes read with a
// 3-byte match leaves 1 byte of text. With no match, '&' and every byte read are emitted as text.
void TextTokenizer::resolve_named(TextSink& sink) {
  const NamedReference* ref = ref_match_.longest();
  if (ref == nullptr) {
    emit_ascii("&", sink);
    emit_text(reinterpret_cast<const unsigned char*>(ref_), ref_length_, sink);
  } else {
    emit_character(ref->first, sink);
    if (ref->second != 0) emit_character(ref->second, sink);
    if (ref->length < ref_length_)
      emit_text(reinterpret_cast<const unsigned char*>(ref_) + ref->length,
                ref_length_ - ref->length, sink);
  }
  ref_length_ = 0;
  state_ = text_state_;
}

// `hex_mark_` keeps the 'x' or 'X' as written, so "&#X" is written back exactly.
void TextTokenizer::emit_hex_start(TextSink& sink) {
  const char text[4] = {'&', '#', hex_mark_, '\0'};
  emit_ascii(text, sink);
}

void TextTokenizer::emit_numeric(TextSink& sink) {
  emit_character(numeric_reference(number_), sink);
  state_ = text_state_;
}

// A snapshot is given only in plain data outside svg and math, where the three copied fields are
// the whole state to carry.
bool TextTokenizer::course(Course* course) const {
  // In the data state every other field is set afresh before it is read:
  // a tag's name and attributes at '<', a reference's letters at '&', a
  // CDATA opening at "<![", the letters of an end tag in raw text.
  if (state_ != kData || text_state_ != kData || foreign_.active()) return false;
  course->template_depth = template_depth_;
  course->watch_charset = watch_charset_;
  course->declared = declared_;
  return true;
}

void TextTokenizer::resume_in_text() {
  state_ = kData;
  text_state_ = kData;
}

// Each call goes on from the state that the last call left, so a page may be split at any byte.
void TextTokenizer::feed(const unsigned char* p, std::size_t length, TextSink& sink) {
  const unsigned char* const end = p + length;
  // Each case either consumes bytes (moving p) or changes the state and
  // leaves the byte for the new state (the standard's "reconsume").
  while (p < end) {
    const unsigned char c = *p;
    switch (state_) {
      case kData:
      case kRcdata:
      case kRawKept:
      case kPlaintext:
        // One call may consume many text runs and tags before it returns.
        p = text_and_tags(p, end, sink);
        break;

      case kTagOpen:
        if (c == '!') {
          state_ = kMarkupDecl;
          ++p;
        } else if (c == '/') {
          state_ = kEndTagOpen;
          ++p;
        } else if (is_alpha(c)) {
          start_tag_name(c, false);
          state_ = kTagName;
          ++p;
        } else if (c == '?') {
          // The '?' is not taken; it is read again as the bogus comment's first byte.
          state_ = kBogusComment;
        } else {
          // "a < b": the '<' is text, and the byte after it is read again in data.
          emit_ascii("<", sink);
          state_ = kData;
        }
        break;

      case kEndTagOpen:
        if (is_alpha(c)) {
          start_tag_name(c, true);
          state_ = kTagName;
          ++p;
        } else if (c == '>') {
          state_ = kData;  // "</>" is nothing
          ++p;
        } else {
          state_ = kBogusComment;
        }
        break;

      case kTagName:
        p = tag_name(p, end, sink);
        break;

      // A name is captured only in a tag chosen by `begin_attributes`.
      case kBeforeAttrName:
        if (is_space(c)) {
          ++p;
        } else if (c == '/') {
          state_ = kSelfClosing;
          ++p;
        } else if (c == '>') {
          emit_tag(sink);
          ++p;
        } else {
          state_ = kAttrName;  // '=' too begins a name here
          if (capture_) {
            begin_attribute_name();
            add_to_attribute_name(c);
          }
          ++p;
        }
        break;

      // When capturing, the name is collected and ended here. The second scan then finds p already
      // at the end of the name. When not capturing, the name is just skipped.
      case kAttrName:
        if (capture_) {
          while (p < end && !is_space(*p) && *p != '/' && *p != '>' && *p != '=')
            add_to_attribute_name(*p++);
          // A name cut off by the piece's end is neither ended nor captured twice; the next piece
          // goes on collecting it.
          if (p == end) break;
          end_attribute_name();
        }
        while (p < end && !is_space(*p) && *p != '/' && *p != '>' && *p != '=') ++p;
        if (p == end) break;
        if (*p == '/') {
          state_ = kSelfClosing;
        } else if (*p == '>') {
          emit_tag(sink);
        } else if (*p == '=') {
          state_ = kBeforeAttrValue;
        } else {
          state_ = kAfterAttrName;
        }
        ++p;
        break;

      case kAfterAttrName:
        if (is_space(c)) {
          ++p;
        } else if (c == '/') {
          state_ = kSelfClosing;
          ++p;
        } else if (c == '=') {
          state_ = kBeforeAttrValue;
          ++p;
        } else if (c == '>') {
          emit_tag(sink);
          ++p;
        } else {
          state_ = kAttrName;
          if (capture_) begin_attribute_name();
        }
        break;

      case kBeforeAttrValue:
        if (is_space(c)) {
          ++p;
        } else if (c == '"') {
          state_ = kAttrValueDouble;
          ++p;
        } else if (c == '\'') {
          state_ = kAttrValueSingle;
          ++p;
        } else if (c == '>') {
          emit_tag(sink);
          ++p;
        } else {
          state_ = kAttrValueUnquoted;
        }
        break;

      case kAttrValueDouble:
      case kAttrValueSingle: {
        const unsigned char* from = p;
        const bool closed = skip_past(&p, end, state_ == kAttrValueDouble ? '"' : '\'');
        // Every byte of the value is stored except the closing quote, even when the value spans
        // pieces.
        if (capture_) add_to_value(from, static_cast<std::size_t>(p - from) - (closed ? 1 : 0));
        if (closed) state_ = kAfterAttrValue;
        break;
      }

      case kAttrValueUnquoted: {
        const unsigned char* from = p;
        while (p < end && !is_space(*p) && *p != '>') ++p;
        if (capture_) add_to_value(from, static_cast<std::size_t>(p - from));
        if (p == end) break;
        if (*p == '>')
          emit_tag(sink);
        else
          state_ = kBeforeAttrName;
        ++p;
        break;
      }

      // A byte stuck to a quoted value, as in `a="1"b=2`, is read again as the start of the next
      // name.
      case kAfterAttrValue:
        if (is_space(c)) {
          state_ = kBeforeAttrName;
          ++p;
        } else if (c == '/') {
          state_ = kSelfClosing;
          ++p;
        } else if (c == '>') {
          emit_tag(sink);
          ++p;
        } else {
          state_ = kBeforeAttrName;
        }
        break;

      case kSelfClosing:
        if (c == '>') {
          self_closing_ = true;
          emit_tag(sink);
          ++p;
        } else {
          state_ = kBeforeAttrName;
        }
        break;

      // "<!": a comment with "--"; a CDATA section in svg or math; a
      // doctype, CDATA elsewhere and anything else end at the first '>'.
      case kMarkupDecl:
        if (c == '-') {
          state_ = kMarkupDeclDash;
          ++p;
        } else if (c == '[' && foreign_.foreign_current()) {
          cdata_matched_ = 1;
          state_ = kCdataOpen;
          ++p;
        } else {
          state_ = kBogusComment;
        }
        break;

      case kCdataOpen:
        if (c == static_cast<unsigned char>(kCdataOpening[cdata_matched_])) {
          ++p;
          // After the six bytes past '[' have matched, the text of the section follows.
          if (++cdata_matched_ == sizeof kCdataOpening - 1) state_ = kCdata;
        } else {
          state_ = kBogusComment;
        }
        break;

      // CDATA text up to "]]>"; cdata_matched_ counts the ']' read.
      case kCdata:
        // In `kCdata`, `text_run` stops only at ']'; any other byte is taken as text.
        p = text_run(p, end, false, sink);
        if (p == end) break;
        cdata_matched_ = 1;
        state_ = kCdataBracket;
        ++p;
        break;

      // "]]]>" gives one ']' of text: the third ']' emits one, the count stays 2, and the '>'
      // closes the section.
      case kCdataBracket:
        if (c == ']') {
          if (cdata_matched_ == 2) emit_ascii("]", sink);
          cdata_matched_ = 2;
          ++p;
        } else if (c == '>' && cdata_matched_ == 2) {
          state_ = kData;
          ++p;
        } else {
          // The pending brackets were text; the byte is read again in `kCdata`.
          emit_ascii(cdata_matched_ == 2 ? "]]" : "]", sink);
          state_ = kCdata;
        }
        break;

      case kMarkupDeclDash:
        if (c == '-') {
          state_ = kCommentStart;
          ++p;
        } else {
          state_ = kBogusComment;
        }
        break;

      case kCommentStart:
      case kCommentStartDash:
        if (c == '-') {
          state_ = state_ == kCommentStart ? kCommentStartDash : kCommentEnd;
          ++p;
        } else if (c == '>') {
          // "<!-->" and "<!--->" close at once, just as the standard's comment start states do.
          state_ = kData;  // "<!-->" and "<!--->"
          ++p;
        } else {
          state_ = kComment;
        }
        break;

      case kComment:
        if (skip_past(&p, end, '-')) state_ = kCommentEndDash;
        break;

      case kCommentEndDash:
        if (c == '-') {
          state_ = kCommentEnd;
          ++p;
        } else {
          state_ = kComment;
        }
        break;

      // "--!>" closes too, and extra dashes as in "--->" keep the state.
      case kCommentEnd:
        if (c == '>') {
          state_ = kData;
          ++p;
        } else if (c == '!') {
          state_ = kCommentEndBang;
          ++p;
        } else if (c == '-') {
          ++p;
        } else {
          state_ = kComment;
        }
        break;

      case kCommentEndBang:
        if (c == '-') {
          state_ = kCommentEndDash;
          ++p;
        } else if (c == '>') {
          state_ = kData;
          ++p;
        } else {
          state_ = kComment;
        }
        break;

      case kBogusComment:
        if (skip_past(&p, end, '>')) state_ = kData;
        break;

      // The content of an element read as text up to its end tag: '<'
      // seen. text_state_ is where the content goes on; it is written
      // only for escapable text and xmp.
      case kRawDropped:
        if (skip_past(&p, end, '<')) state_ = kRawLessThan;
        break;

      case kRawLessThan:
        if (c == '/') {
          tmp_length_ = 0;
          state_ = kRawEndTagOpen;
          ++p;
        } else {
          if (content_kept()) emit_ascii("<", sink);
          state_ = text_state_;
        }
        break;

      case kRawEndTagOpen:
        if (is_alpha(c)) {
          state_ = kRawEndTagName;
        } else {
          if (content_kept()) emit_ascii("</", sink);
          state_ = text_state_;
        }
        break;

      // Takes at most as many letters as the raw name has. With title open, "</titles>" fills 5
      // letters, so the 's' fails both tests: "</title" is given back as text and the 's' is read
      // again.
      case kRawEndTagName:
        if (is_alpha(c) && tmp_length_ < raw_name_length_) {
          tmp_[tmp_length_++] = c;  // (as written: it may be text)
          ++p;
        } else if ((is_space(c) || c == '/' || c == '>') && appropriate_end()) {
          // Sets the fields that `start_tag_name` sets for an end tag, with the stored name, so
          // that `emit_tag` closes the element.
          end_tag_ = true;
          closing_raw_ = true;
          self_closing_ = false;
          capture_ = false;
          name_unknown_ = false;
          std::memcpy(name_, raw_name_, raw_name_length_);
          name_length_ = raw_name_length_;
          if (c == '>')
            emit_tag(sink);
          else
            state_ = c == '/' ? kSelfClosing : kBeforeAttrName;
          ++p;
        } else {
          // Not the end: what was read is content, read again as such.
          if (content_kept()) {
            emit_ascii("</", sink);
            emit_text(tmp_, tmp_length_, sink);
          }
          state_ = text_state_;
        }
        break;

      // Script content, with its escapes: inside "<!--", a "<script" makes
      // the next "</script" not the end.
      case kScriptData:
        if (skip_past(&p, end, '<')) state_ = kScriptLessThan;
        break;

      // `text_state_` is set to `kScriptData` so that a "</" that is not "</script" goes back to
      // plain script.
      case kScriptLessThan:
        if (c == '/') {
          tmp_length_ = 0;
          text_state_ = kScriptData;
          state_ = kRawEndTagOpen;
          ++p;
        } else if (c == '!') {
          state_ = kScriptEscapeStart;
          ++p;
        } else {
          state_ = kScriptData;
        }
        break;

      case kScriptEscapeStart:
      case kScriptEscapeStartDash:
        if (c == '-') {
          // "<!--" leads straight to the dash-dash state, so "<!-->" also leaves the escape at
          // once.
          state_ = state_ == kScriptEscapeStart ? kScriptEscapeStartDash : kScriptEscapedDashDash;
          ++p;
        } else {
          state_ = kScriptData;
        }
        break;

      case kScriptEscaped:
      case kScriptEscapedDash:
      case kScriptEscapedDashDash:
        if (c == '-') {
          state_ = state_ == kScriptEscaped ? kScriptEscapedDash : kScriptEscapedDashDash;
        } else if (c == '<') {
          state_ = kScriptEscapedLessThan;
        } else if (c == '>' && state_ == kScriptEscapedDashDash) {
          state_ = kScriptData;
        } else {
          state_ = kScriptEscaped;
        }
        ++p;
        break;

      case kScriptEscapedLessThan:
        if (c == '/') {
          tmp_length_ = 0;
          // A "</" that fails to end the script returns to the escaped state.
          text_state_ = kScriptEscaped;
          state_ = kRawEndTagOpen;
          ++p;
        } else if (is_alpha(c)) {
          tmp_length_ = 0;
          state_ = kScriptDoubleEscapeStart;
        } else {
          state_ = kScriptEscaped;
        }
        break;

      case kScriptDoubleEscapeStart:
      case kScriptDoubleEscapeEnd: {
        // At the name's end, "script" starts the double escape, or ends it when it is already in
        // force. Any other name leaves the state as it was.
        const bool starting = state_ == kScriptDoubleEscapeStart;
        if (is_space(c) || c == '/' || c == '>') {
          const bool script =
              tmp_length_ == sizeof kScript && std::memcmp(tmp_, kScript, sizeof kScript) == 0;
          if (starting)
            state_ = script ? kScriptDoubleEscaped : kScriptEscaped;
          else
            state_ = script ? kScriptEscaped : kScriptDoubleEscaped;
          ++p;
        } else if (is_alpha(c)) {
          // Past the length of "script" the letters only need counting.
          if (tmp_length_ < sizeof tmp_) tmp_[tmp_length_++] = lower(c);
          ++p;
        } else {
          state_ = starting ? kScriptEscaped : kScriptDoubleEscaped;
        }
        break;
      }

      case kScriptDoubleEscaped:
      case kScriptDoubleEscapedDash:
      case kScriptDoubleEscapedDashDash:
        if (c == '-') {
          state_ = state_ == kScriptDoubleEscaped ? kScriptDoubleEscapedDash
                                                  : kScriptDoubleEscapedDashDash;
        } else if (c == '<') {
          state_ = kScriptDoubleEscapedLessThan;
        } else if (c == '>' && state_ == kScriptDoubleEscapedDashDash) {
          state_ = kScriptData;
        } else {
          state_ = kScriptDoubleEscaped;
        }
        ++p;
        break;

      case kScriptDoubleEscapedLessThan:
        if (c == '/') {
          tmp_length_ = 0;
          state_ = kScriptDoubleEscapeEnd;
          ++p;
        } else {
          state_ = kScriptDoubleEscaped;
        }
        break;

      // Character references, in a page's text and in escapable text.
      case kCharRef:
        // The first byte must be a letter or digit that can begin a name, or the '&' is emitted as
        // text and the byte read again.
        ref_match_.reset();
        if (is_alnum(c) && ref_match_.add(static_cast<char>(c))) {
          ref_[0] = static_cast<char>(c);
          ref_length_ = 1;
          state_ = kNamedRef;
          ++p;
        } else if (c == '#') {
          state_ = kNumericRef;
          ++p;
        } else {
          emit_ascii("&", sink);
          state_ = text_state_;
        }
        break;

      case kNamedRef:
        // Bytes are kept while they still belong to a possible name and fit
        // `kLongestReferenceName`. A ';' resolves at once; any other byte resolves the name and is
        // then read again as text.
        if ((is_alnum(c) || c == ';') && ref_length_ < kLongestReferenceName) {
          ref_[ref_length_] = static_cast<char>(c);
          if (ref_match_.add(static_cast<char>(c))) {
            ++ref_length_;
            ++p;
            if (c == ';') resolve_named(sink);
            break;
          }
        }
        resolve_named(sink);
        break;

      case kNumericRef:
        if (c == 'x' || c == 'X') {
          hex_mark_ = static_cast<char>(c);
          state_ = kHexStart;
          ++p;
        } else if (is_digit(c)) {
          number_ = static_cast<std::uint32_t>(c - '0');
          state_ = kDecimal;
          ++p;
        } else {
          // "&#" followed by no digit and no 'x' stays as text.
          emit_ascii("&#", sink);
          state_ = text_state_;
        }
        break;

      case kHexStart:
        if (hex_value(c) >= 0) {
          number_ = static_cast<std::uint32_t>(hex_value(c));
          state_ = kHex;
          ++p;
        } else {
          emit_hex_start(sink);
          state_ = text_state_;
        }
        break;

      case kHex:
      case kDecimal: {
        const int digit = state_ == kHex ? hex_value(c) : (is_digit(c) ? c - '0' : -1);
        if (digit >= 0) {
          // Past U+10FFFF the value only needs to stay there.
          if (number_ <= 0x10FFFF)
            number_ = number_ * (state_ == kHex ? 16 : 10) + static_cast<std::uint32_t>(digit);
          ++p;
        } else {
          // "&#65x" hands 65 to `numeric_reference`, and the 'x' is read again as text. A ';' is
          // consumed.
          emit_numeric(sink);
          if (c == ';') ++p;
        }
        break;
      }
    }
  }
}

// Ends the page: a half-read construct that would have been text is written out, while tags and
// comments are dropped. Every state is then reset.
void TextTokenizer::finish(TextSink& sink) {
  // Taken before the switch, from the text state in force when the page ended.
  const bool kept = content_kept();
  switch (state_) {
    case kTagOpen:
      emit_ascii("<", sink);
      break;
    case kEndTagOpen:
      emit_ascii("</", sink);
      break;
    case kRawLessThan:
      if (kept) emit_ascii("<", sink);
      break;
    case kRawEndTagOpen:
      if (kept) emit_ascii("</", sink);
      break;
    case kRawEndTagName:
      if (kept) {
        emit_ascii("</", sink);
        emit_text(tmp_, tmp_length_, sink);
      }
      break;
    case kCharRef:
      emit_ascii("&", sink);
      break;
    case kCdataBracket:
      emit_ascii(cdata_matched_ == 2 ? "]]" : "]", sink);
      break;
    case kNamedRef:
      resolve_named(sink);
      break;
    case kNumericRef:
      emit_ascii("&#", sink);
      break;
    case kHexStart:
      emit_hex_start(sink);
      break;
    case kHex:
    case kDecimal:
      emit_numeric(sink);
      break;
    default:
      break;  // an unfinished tag, comment or doctype is dropped
  }
  // Leaves the tokenizer in its starting state with no template depth and no foreign content open,
  // ready for another page.
  state_ = kData;
  text_state_ = kData;
  template_depth_ = 0;
  foreign_.clear();
  update_muted();
  sink.finish();
}
