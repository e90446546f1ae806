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
#include "striptag/text/text_layout.h"

class TextTokenizer {
 public:
  /// Reads the next `length` bytes of the page, valid UTF-8 that ends with
  /// a whole character, and writes its text to `sink`.
  void feed(const unsigned char* p, std::size_t length, TextSink& sink);

  /// The end of the page: a reference cut off by it is read as it stands,
  /// an unfinished tag or comment dropped; then the sink's last line end.
  void finish(TextSink& sink);

 private:
  enum State : unsigned char;

  // A tag's name is kept as far as the longest name that means something
  // here ("blockquote", "figcaption"); a longer one means nothing.
  static constexpr std::size_t kNameRoom = 10;

  void emit_text(const unsigned char* p, std::size_t n, TextSink& sink) {
    if (template_depth_ == 0) sink.text(p, n);
  }
  void emit_character(char32_t c, TextSink& sink) {
    if (template_depth_ == 0) sink.character(c);
  }
  void emit_space(TextSink& sink) {
    if (template_depth_ == 0) sink.space();
  }
  void emit_ascii(const char* text, TextSink& sink);
  // The text states: runs of text, folded white space, and the bytes
  // that start something else.
  const unsigned char* text_run(const unsigned char* p, const unsigned char* end, bool markup,
                                TextSink& sink);
  void start_tag_name(unsigned char c, bool end_tag);
  void add_to_name(unsigned char c);
  void emit_tag(TextSink& sink);
  void resolve_named(TextSink& sink);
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
  bool name_unknown_ = false;
  unsigned char name_[kNameRoom] = {};
  std::size_t name_length_ = 0;

  // The element whose raw or escapable text is being read, and the letters
  // of a possible end tag of it.
  unsigned char raw_name_[kNameRoom] = {};
  std::size_t raw_name_length_ = 0;
  unsigned char tmp_[kNameRoom + 1] = {};
  std::size_t tmp_length_ = 0;

  // A character reference being read.
  char ref_[kLongestReferenceName + 1] = {};
  std::size_t ref_length_ = 0;
  std::uint32_t number_ = 0;
  char hex_mark_ = 'x';

  // Open template elements, whose content is dropped.
  std::uint32_t template_depth_ = 0;
};

#endif  // STRIPTAG_TEXT_TOKENIZER_H_
