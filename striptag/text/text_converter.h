// The readable-text conversion (--text): a page of any character set
// becomes UTF-8 text that examiners can search. Tags, comments, scripts
// and styles go, references are decoded, block elements end lines, white
// space folds into single blanks; line ends are carriage return and line
// feed, as in the other conversions.
#ifndef STRIPTAG_TEXT_CONVERTER_H_
#define STRIPTAG_TEXT_CONVERTER_H_

#include <cstddef>

#include "striptag/text/text_charset.h"
#include "striptag/text/text_decoder.h"
#include "striptag/text/text_layout.h"
#include "striptag/text/text_tokenizer.h"

/// An output area of kTextOutputFactor * length + kTextOutputSlack bytes
/// always holds the text of a block of `length` bytes, and the slack alone
/// the text that finish_text() writes. No input byte gives more than three
/// bytes of text (a windows-1252 byte above 0x7F in UTF-8); the slack holds
/// what waited from the blocks before: the head of the file, kept until
/// its character set is known, and a reference cut by a block's end.
inline constexpr std::size_t kTextOutputFactor = 3;
inline constexpr std::size_t kTextOutputSlack = 3 * kCharsetPrescanLength + 1024;

/// The state of one file's conversion, carried from block to block; fixed
/// in size, whatever the size of the file.
class TextConversion {
 public:
  /// Converts the next `length` bytes of the file; the text goes to `out`
  /// from out[0]. Returns the bytes written.
  std::size_t convert(const unsigned char* block, std::size_t length, unsigned char* out);

  /// The end of the file: the rest of its text to `out` from out[0].
  /// Returns the bytes written.
  std::size_t finish(unsigned char* out);

  /// The character set the file is read in; known after the first
  /// kCharsetPrescanLength bytes (or the end of a shorter file).
  const TextCharset& charset() const { return charset_; }

 private:
  class Feed;
  // Learns the character set from the head and converts the head.
  void start(TextSink& sink);
  void decode(const unsigned char* in, std::size_t length, TextSink& sink);

  bool started_ = false;
  unsigned char head_[kCharsetPrescanLength] = {};
  std::size_t head_length_ = 0;
  TextCharset charset_;
  TextDecoder decoder_;
  TextTokenizer tokenizer_;
  TextSink sink_;
};

#endif  // STRIPTAG_TEXT_CONVERTER_H_
