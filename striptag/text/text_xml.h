// Readable text from XML (--text with --noxml): feeds, office files and
// other XML. The character set comes from a byte-order mark (or the
// UTF-16 form of "<?"), else from the XML declaration's encoding, else
// UTF-8. Tags, comments, processing instructions and the document type
// declaration go; the five predefined entities and numeric references are
// decoded (any other reference stays as written); CDATA sections are
// text; every tag ends a line, as in XML removal; white space folds as in
// the readable text of HTML. Streaming, in fixed memory.
#ifndef STRIPTAG_TEXT_XML_H_
#define STRIPTAG_TEXT_XML_H_

#include <cstddef>
#include <cstdint>

#include "striptag/text/text_charset.h"
#include "striptag/text/text_layout.h"

/// The character set of an XML file that begins with the `length` bytes of
/// `head` (its first kCharsetPrescanLength bytes, or the whole file).
TextCharset detect_xml_charset(const unsigned char* head, std::size_t length);

class XmlTextTokenizer {
 public:
  /// Reads the next `length` bytes of the file, valid UTF-8 that ends with
  /// a whole character, and writes its text to `sink`.
  void feed(const unsigned char* p, std::size_t length, TextSink& sink);

  /// The end of the file: a reference cut off by it is text as written,
  /// an unfinished tag or comment dropped; then the sink's last line end.
  void finish(TextSink& sink);

 private:
  enum State : unsigned char;

  // The longest reference read: "&#x10FFFF;" and the five names fit.
  static constexpr std::size_t kRefRoom = 12;

  const unsigned char* text_run(const unsigned char* p, const unsigned char* end, bool cdata,
                                TextSink& sink);
  // The reference in ref_ ends before a byte that is not ';': as written.
  void unresolved(TextSink& sink);
  void resolve(TextSink& sink);

  State state_{};
  unsigned char quote_ = 0;       // the quote of a value in a tag or declaration
  std::size_t matched_ = 0;       // bytes of "--", "[CDATA[", "]]>", "-->" or "?>" read
  std::uint32_t depth_ = 0;       // open '[' of a document type declaration
  unsigned char ref_[kRefRoom] = {};
  std::size_t ref_length_ = 0;
};

#endif  // STRIPTAG_TEXT_XML_H_
