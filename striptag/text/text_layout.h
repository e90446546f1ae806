// What the readable text keeps of a page's structure: which elements end a
// line, which separate table cells, whose content is dropped or read
// without markup; and the sink that writes the text, white space folded.
#ifndef STRIPTAG_TEXT_LAYOUT_H_
#define STRIPTAG_TEXT_LAYOUT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/path.h"
#include "striptag/text/char_refs.h"

/// How the content of an element is read once its start tag is seen.
enum class ContentKind : unsigned char {
  kMarkup,     ///< ordinary: tags and references
  kRcdata,     ///< text with references, no tags, up to its end tag (title, textarea)
  kRawKept,    ///< text as written, up to its end tag (xmp)
  kRawDropped, ///< dropped up to its end tag (style, iframe, noembed, noframes)
  kScript,     ///< dropped up to its end tag, with the script escapes (script)
  kPlaintext,  ///< the rest of the file is text as written (plaintext)
};

/// What an element means for the text.
struct ElementKind {
  bool ends_line = false;    ///< its start and end tags end a line (p, div, br, ...)
  bool apart = false;        ///< set apart by a blank: table cells and inline blocks (td, button)
  bool template_ = false;    ///< template: its content is dropped, markup and all
  ContentKind content = ContentKind::kMarkup;
  bool void_ = false;        ///< has no end tag and no content (br, img, input, meta, ...)
  bool closes_p = false;     ///< its start tag ends an open p (a block that may not sit in one)
  bool special = false;      ///< an end tag for another element does not close it
};

/// The kind of the element whose lower-case name is the `length` bytes of
/// `name`; unknown names are ordinary inline elements.
const ElementKind& element_kind(const char* name, std::size_t length);
/// The same, given the FNV-1a hash of the name (32 bits, as TagName takes
/// it): the tokenizer has it already.
const ElementKind& element_kind(const char* name, std::size_t length, std::uint32_t hash);

/// True for the characters that fold into one blank: tab, line feed, form
/// feed, carriage return, space, and U+00A0 (no-break space, which indexers
/// expect as a blank).
inline bool is_text_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == 0xA0;
}

/// The line end of the text: the system's own (line feed on POSIX, carriage
/// return and line feed on Windows).
inline constexpr std::size_t kTextLineEndLength = std::char_traits<char>::length(platform::kLineEnd);

/// Writes the text of one file in UTF-8: runs of white space become one
/// blank, an ended line the system's line end (kTextLineEndLength bytes,
/// at most two); no blank or line
/// end at the start of the text, none doubled, no blank before a line end.
/// The separators wait until the next character, so none trails; finish()
/// ends a text that has any character with a line end. The output area is
/// given block by block; the waiting separator is carried across.
class TextSink {
 public:
  /// Writing goes on at `out`.
  void begin(unsigned char* out) { pos_ = out; }
  /// The next byte to be written.
  unsigned char* position() const { return pos_; }

  /// `n` bytes of UTF-8 text that hold no separator but single blanks
  /// between other characters.
  void text(const unsigned char* p, std::size_t n) {
    if (pending_ != Pending::kNone) separate();
    std::memcpy(pos_, p, n);
    pos_ += n;
  }
  /// Where `n` bytes of such text go when they are put in place by the
  /// caller (the separator that waits is written first); then
  /// took_text(n).
  unsigned char* text_place() {
    if (pending_ != Pending::kNone) separate();
    return pos_;
  }
  void took_text(std::size_t n) { pos_ += n; }
  /// One character (U+0000 is not written).
  void character(char32_t c) {
    if (is_text_space(c)) return space();
    if (c == 0) return;
    if (pending_ != Pending::kNone) separate();
    pos_ += put_utf8(c, pos_);
  }
  /// White space: one blank before the next character, unless the line ends.
  void space() {
    if (pending_ == Pending::kNone) pending_ = Pending::kSpace;
  }
  /// The line ends before the next character.
  void end_line() {
    if (pending_ != Pending::kStart) pending_ = Pending::kLine;
  }
  /// The separator that waits, as a number: two sinks that give the same
  /// number write the same text for the same calls from here on.
  unsigned char waiting() const { return static_cast<unsigned char>(pending_); }
  /// Goes on as after a character of the text: no separator waits (a
  /// guess at a point in the middle of a file, see text_guess.h).
  void resume() { pending_ = Pending::kNone; }
  /// The end of the file's text: a last line end after any character.
  void finish() {
    if (pending_ == Pending::kStart) return;
    put_line_end();
    pending_ = Pending::kStart;
  }

 private:
  enum class Pending : unsigned char { kStart, kNone, kSpace, kLine };

  void separate() {
    if (pending_ == Pending::kSpace) {
      *pos_++ = ' ';
    } else if (pending_ == Pending::kLine) {
      put_line_end();
    }
    pending_ = Pending::kNone;
  }

  void put_line_end() {
    std::memcpy(pos_, platform::kLineEnd, kTextLineEndLength);
    pos_ += kTextLineEndLength;
  }

  unsigned char* pos_ = nullptr;
  Pending pending_ = Pending::kStart;
};

#endif  // STRIPTAG_TEXT_LAYOUT_H_
