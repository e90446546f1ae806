// The markup of a page read as the HTML standard's tokenizer reads it
// (tags and their attributes, comments, doctypes, character references,
// and the raw-text, escapable-text and script content of the elements that
// have it), streaming: the text goes to a TextSink as it is found, every
// tag is dropped, and the state between two pieces of input is a handful
// of small fixed buffers. Nothing grows with the size of a file.
#ifndef STRIPTAG_TEXT_TOKENIZER_H_
#define STRIPTAG_TEXT_TOKENIZER_H_

#include <cstddef>
#include <cstdint>

#include "striptag/text/char_refs.h"
#include "striptag/text/text_charset.h"
#include "striptag/text/text_foreign.h"
#include "striptag/text/text_layout.h"

class TextTokenizer {
 public:
  /// Reads the next `length` bytes of the page, valid UTF-8 that ends with
  /// a whole character, and writes its text to `sink`.
  void feed(const unsigned char* p, std::size_t length, TextSink& sink);

  /// The end of the page: a reference cut off by it is read as it stands,
  /// an unfinished tag or comment dropped; then the sink's last line end.
  void finish(TextSink& sink);

  /// Whether meta elements that declare a character set are looked for
  /// (while the page's character set is not yet certain). The first one
  /// found that names a set known here is kept for declared(), and the
  /// looking stops.
  void watch_charset(bool on) { watch_charset_ = on; }
  /// The character set the first such meta element declared; false when
  /// none was found.
  bool declared(TextCharset* charset) const {
    if (declared_) *charset = declared_charset_;
    return declared_;
  }

  /// What decides the text of the rest of a page when the tokenizer stands
  /// in a page's plain text (not in a tag, comment, doctype, reference,
  /// raw or escapable text, or svg and math content; templates may be
  /// open): at such a point, two tokenizers of equal courses give the same
  /// text for the same bytes from there on. (Whether text is dropped
  /// follows from the open templates there.)
  struct Course {
    std::uint32_t template_depth = 0;
    bool watch_charset = false;
    bool declared = false;
    bool operator==(const Course& other) const {
      return template_depth == other.template_depth && watch_charset == other.watch_charset &&
             declared == other.declared;
    }
  };
  /// The course here; false when the tokenizer does not stand in plain
  /// text (then it has no course that another may be compared with).
  bool course(Course* course) const;
  /// Reads on as if at a point of the page's plain text, keeping what is
  /// open (templates, svg and math) and what is watched for (a guess at a
  /// point in the middle of a file, see text_guess.h).
  void resume_in_text();

 private:
  enum State : unsigned char;

  // A tag's name is kept as far as the longest name that means something
  // here ("annotation-xml"); a longer one means nothing. Its hash covers
  // the whole name.
  static constexpr std::size_t kNameRoom = 14;
  // The attributes read from the tags that need them (meta, font,
  // annotation-xml): a name as long as "http-equiv", values up to the
  // room given (a longer one is taken for none known here).
  static constexpr std::size_t kAttrNameRoom = 10;
  static constexpr std::size_t kValueRoom = 128;
  enum Attr : unsigned char {
    kAttrNone,
    kAttrCharset,
    kAttrHttpEquiv,
    kAttrContent,
    kAttrEncoding,
    kAttrFont,  // color, face or size
    kAttrCount,
  };

  void emit_text(const unsigned char* p, std::size_t n, TextSink& sink) {
    if (!muted_) sink.text(p, n);
  }
  void emit_character(char32_t c, TextSink& sink) {
    if (!muted_) sink.character(c);
  }
  void emit_space(TextSink& sink) {
    if (!muted_) sink.space();
  }
  void emit_line(TextSink& sink) {
    if (!muted_) sink.end_line();
  }
  void update_muted() { muted_ = template_depth_ != 0 || foreign_.dropping(); }
  void emit_ascii(const char* text, TextSink& sink);
  // The text states: runs of text, folded white space, and the bytes
  // that start something else.
  const unsigned char* text_run(const unsigned char* p, const unsigned char* end, bool markup,
                                TextSink& sink);
  // The same for the state whose runs the bytes kExtra1 and kExtra2 end
  // besides white space, NUL and 0xC2 (text_scan.h).
  template <unsigned char kExtra1, unsigned char kExtra2>
  const unsigned char* text_run_of(const unsigned char* p, const unsigned char* end, bool markup,
                                   TextSink& sink);
  // The text states: text_run, then a tag or reference that follows (read
  // here while the text state comes back after it, sparing a trip through
  // feed()'s states each). Returns where reading goes on.
  const unsigned char* text_and_tags(const unsigned char* p, const unsigned char* end,
                                     TextSink& sink);
  void start_tag_name(unsigned char c, bool end_tag);
  // The state kTagName: the name's bytes from `p` up to its end, and what
  // ends it. Returns where reading goes on.
  const unsigned char* tag_name(const unsigned char* p, const unsigned char* end,
                                TextSink& sink);
  // From the state kBeforeAttrName, the attributes of a tag whose
  // attributes are not kept, as the states read them, while they have the
  // common shape (name="value" with white space between); at anything else
  // the state is set for feed() to go on. Returns where reading goes on.
  const unsigned char* skip_attributes(const unsigned char* p, const unsigned char* end,
                                       TextSink& sink);
  // The tag's attributes are read for the tags that need them.
  void begin_attributes();
  void begin_attribute_name();
  void add_to_attribute_name(unsigned char c);
  void end_attribute_name();
  void add_to_value(const unsigned char* p, std::size_t n);
  bool attribute_is(Attr attr, const char* lower) const;
  void emit_tag(TextSink& sink);
  // The tag by the HTML rules: lines, content states, templates, and
  // inside svg or math the HTML elements of integration points.
  void html_tag(const ElementKind& kind, TextSink& sink);
  void html_end_inside_foreign(const ElementKind& kind, TextSink& sink);
  void html_start_inside_foreign(const ElementKind& kind);
  // The tag by the rules of svg and math content.
  void foreign_tag(const ElementKind& html_kind, TextSink& sink);
  void open_foreign(bool svg);
  void show_closed(const ForeignStack::Closed& closed, TextSink& sink);
  void look_at_meta();
  void resolve_named(TextSink& sink);
  // After '&': a reference of the few that pages use most, whole before
  // `end`, written and passed over (*at moved past it, the text state
  // back); else nothing.
  void common_reference(const unsigned char** at, const unsigned char* end, TextSink& sink);
  void emit_numeric(TextSink& sink);
  // "&#x" (or "&#X") that no digit followed, as text.
  void emit_hex_start(TextSink& sink);
  // Whether the raw or escapable content being read is text (title,
  // textarea, xmp), not dropped.
  bool content_kept() const;
  // Whether the end tag name in tmp_ closes the element whose text is
  // being read.
  bool appropriate_end() const;

  State state_{};
  // The state text goes on in after a reference or a failed end tag.
  State text_state_{};

  // The tag being read.
  bool end_tag_ = false;
  bool self_closing_ = false;
  bool name_unknown_ = false;
  bool closing_raw_ = false;  // the end tag of the raw or escapable text read
  unsigned char name_[kNameRoom] = {};
  std::size_t name_length_ = 0;
  TagName tag_name_;

  // Its attributes, when they are read.
  bool capture_ = false;
  unsigned char attr_name_[kAttrNameRoom] = {};
  std::size_t attr_name_length_ = 0;
  bool attr_name_long_ = false;
  Attr attr_ = kAttrNone;  // the attribute whose value is being read
  bool attr_seen_[kAttrCount] = {};
  unsigned char value_[kAttrCount][kValueRoom] = {};
  std::size_t value_length_[kAttrCount] = {};
  bool value_long_[kAttrCount] = {};

  // The element whose raw or escapable text is being read, and the letters
  // of a possible end tag of it.
  unsigned char raw_name_[kNameRoom] = {};
  std::size_t raw_name_length_ = 0;
  unsigned char tmp_[kNameRoom + 1] = {};
  std::size_t tmp_length_ = 0;

  // A character reference being read.
  char ref_[kLongestReferenceName + 1] = {};
  std::size_t ref_length_ = 0;
  ReferenceMatch ref_match_;
  std::uint32_t number_ = 0;
  char hex_mark_ = 'x';

  // Open template elements, whose content is dropped.
  std::uint32_t template_depth_ = 0;
  // The open elements of svg and math content.
  ForeignStack foreign_;
  // No text is written (inside a template, or a dropped svg or math element).
  bool muted_ = false;
  // "]" or "]]" read in a CDATA section, maybe its end.
  std::size_t cdata_matched_ = 0;

  // A meta element's character set.
  bool watch_charset_ = false;
  bool declared_ = false;
  TextCharset declared_charset_;
};

#endif  // STRIPTAG_TEXT_TOKENIZER_H_
