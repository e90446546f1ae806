// The readable-text conversion (--text): a page of any character set
// becomes UTF-8 text that examiners can search. Tags, comments, scripts
// and styles go, references are decoded, block elements end lines, white
// space folds into single blanks; line ends are the system's own.
#ifndef STRIPTAG_TEXT_CONVERTER_H_
#define STRIPTAG_TEXT_CONVERTER_H_

#include <cstddef>

#include "striptag/text/text_charset.h"
#include "striptag/text/text_decoder.h"
#include "striptag/text/text_layout.h"
#include "striptag/text/text_scan.h"
#include "striptag/text/text_tokenizer.h"
#include "striptag/text/text_xml.h"

/// An output area of kTextOutputFactor * length + kTextOutputSlack bytes
/// always holds the text of a block of `length` bytes, and the slack alone
/// the text that finish_text() writes. No input byte gives more than three
/// bytes of text (a windows-1252 byte above 0x7F in UTF-8); the slack holds
/// what waited from the blocks before: the head of the file, kept until
/// its character set is known, and a reference cut by a block's end; and
/// the bytes a run of text may write past itself (text_scan.h).
inline constexpr std::size_t kTextOutputFactor = 3;
inline constexpr std::size_t kTextOutputSlack =
    3 * kCharsetPrescanLength + 1024 + text_scan::kCopySlack;

/// Where a conversion stands at a point of a file's plain text, as far as
/// it decides the text of the rest: two conversions of equal courses give
/// the same text for the same bytes from there on.
struct TextCourse {
  TextTokenizer::Course tokenizer;
  unsigned char separator = 0;  // the sink's waiting separator
  TextEncoding encoding = TextEncoding::kUndeclared;
  const char* legacy_name = nullptr;
  bool fixed = false;
  bool operator==(const TextCourse& other) const {
    return tokenizer == other.tokenizer && separator == other.separator &&
           encoding == other.encoding && legacy_name == other.legacy_name && fixed == other.fixed;
  }
};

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

  /// Reads the file as XML (called before the first block): its character
  /// set from a byte-order mark or its XML declaration, its text as
  /// text_xml.h describes.
  void read_as_xml() { xml_ = true; }

  /// Reads the file in `charset`, whatever the file declares (called
  /// before the first block).
  void fix_charset(const TextCharset& charset);

  /// True when a meta element past the head declared a character set
  /// other than the one the file is being read in, and the text given so
  /// far would read otherwise in it: that text is void, and the file is to
  /// be converted again from its first byte by a new conversion given
  /// restart_charset() through fix_charset() (once: that one declares
  /// nothing). Nothing more is converted here. Where the text so far reads
  /// alike in both (ASCII only; or UTF-8 declared in a page read as
  /// undeclared UTF-8 that held no stray byte), the conversion goes on in
  /// the declared set instead.
  bool wants_restart() const { return restart_; }
  const TextCharset& restart_charset() const { return restart_charset_; }

  // A later part of a file may be converted ahead, beside this conversion,
  // from a guess of the state this conversion will be in there, and taken
  // over where the guess proves right (text_guess.h).

  /// True when a guess may be made from this conversion: the head is read,
  /// the file is HTML in UTF-8 or windows-1252 (whose bytes below 0x80 are
  /// always characters of their own), and no second pass is wanted.
  bool may_guess() const;
  /// Makes this conversion a guess made from `known` (a conversion that may
  /// guess) of its state at a later point of the file that follows a '>':
  /// the character set and what is open and watched for as in `known`, in
  /// plain text, nothing waiting. A guess acts on no declaration it finds
  /// (take_over() does).
  void guess_from(const TextConversion& known);
  /// The course of this conversion here; false when it stands elsewhere
  /// than in plain text.
  bool course(TextCourse* course) const;
  /// Goes on from the end of `guess`, made by guess_from() and found of the
  /// same course as this conversion at a point both passed: its state,
  /// with what this conversion saw before that point (bytes beyond ASCII,
  /// stray bytes), and then acts on a declaration either found.
  void take_over(const TextConversion& guess);

 private:
  class Feed;
  // Learns the character set from the head and converts the head.
  void start(TextSink& sink);
  void decode(const unsigned char* in, std::size_t length, TextSink& sink);
  // Acts on a character set a meta element declared.
  void declared();

  bool started_ = false;
  bool xml_ = false;
  bool fixed_ = false;
  // The bytes so far were ASCII (looked at while a declaration may come).
  bool ascii_ = true;
  bool restart_ = false;
  // A guess (guess_from()): a declaration found waits for take_over().
  bool guessing_ = false;
  TextCharset restart_charset_;
  unsigned char head_[kCharsetPrescanLength] = {};
  std::size_t head_length_ = 0;
  TextCharset charset_;
  TextDecoder decoder_;
  TextTokenizer tokenizer_;
  XmlTextTokenizer xml_tokenizer_;
  TextSink sink_;
};

#endif  // STRIPTAG_TEXT_CONVERTER_H_
