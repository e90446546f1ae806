// The bytes of a file as UTF-8 text for the readable-text conversion:
// UTF-8 (declared: invalid bytes give U+FFFD, as the Encoding Standard's
// decoder does; undeclared: stray bytes read as windows-1252),
// windows-1252, or through EncodingDecoder UTF-16 of either byte order and
// the other encodings of the web.
#ifndef STRIPTAG_TEXT_DECODER_H_
#define STRIPTAG_TEXT_DECODER_H_

#include <cstddef>

#include "striptag/text/encoding_decoder.h"
#include "striptag/text/text_charset.h"

/// Takes the decoded text piece by piece; every piece is valid UTF-8 and
/// ends with a whole character.
class Utf8Receiver {
 public:
  virtual void receive(const unsigned char* text, std::size_t length) = 0;

 protected:
  ~Utf8Receiver() = default;
};

/// Decodes one file, block by block, in fixed memory: a character cut by
/// the end of a block waits (a few bytes) for the next one.
class TextDecoder {
 public:
  /// Starts a file in `charset` (or goes on in it: what waits for a
  /// character's end is dropped). An encoding not known by its name falls
  /// back to UTF-8 with stray bytes read as windows-1252.
  void start(const TextCharset& charset);

  /// The encoding in use since start().
  TextEncoding encoding() const { return encoding_; }

  /// True when a byte of an undeclared page was read as windows-1252 (it
  /// would read otherwise as declared UTF-8).
  bool stray() const { return stray_; }

  /// Reads an undeclared page on as declared UTF-8.
  void declare_utf8() {
    if (encoding_ == TextEncoding::kUndeclared) encoding_ = TextEncoding::kUtf8;
  }

  /// True when part of a character waits for the next block.
  bool waiting() const { return carry_length_ != 0; }
  /// Goes on in the same encoding at the start of a character, as if no
  /// byte had been read: nothing waits, no stray byte seen (a guess at a
  /// point in the middle of a file, see text_guess.h).
  void resume() {
    carry_length_ = 0;
    scratch_length_ = 0;
    stray_ = false;
  }
  /// The bytes of the scratch area where decoded characters gather.
  static constexpr std::size_t kScratch = 8192;

  /// Counts a stray byte read elsewhere (the part of a file a guess read).
  void add_stray(bool stray) { stray_ = stray_ || stray; }

  /// Decodes the next `length` bytes of the file for `to`.
  void decode(const unsigned char* in, std::size_t length, Utf8Receiver& to);

  /// The end of the file: what waits for a character's end is given as it
  /// can be read (windows-1252 bytes, or U+FFFD).
  void finish(Utf8Receiver& to);

 private:
  // Decodes whole characters from the start of `in`; returns the bytes
  // used. Only a character cut off by the end, of fewer than kCarry
  // bytes, is left.
  std::size_t decode_piece(const unsigned char* in, std::size_t length, Utf8Receiver& to);
  std::size_t decode_utf8(const unsigned char* in, std::size_t length, Utf8Receiver& to);
  std::size_t decode_1252(const unsigned char* in, std::size_t length, Utf8Receiver& to);
  // UTF-16 and kLegacy: everything is taken, EncodingDecoder keeping a cut
  // sequence itself.
  std::size_t decode_other(const unsigned char* in, std::size_t length, Utf8Receiver& to);
  // Writes `c` to the scratch area, handing the area over when it fills.
  void put(char32_t c, Utf8Receiver& to);
  void flush(Utf8Receiver& to);

  static constexpr std::size_t kCarry = 8;

  TextEncoding encoding_ = TextEncoding::kUndeclared;
  bool stray_ = false;
  EncodingDecoder other_;
  unsigned char carry_[kCarry] = {};
  std::size_t carry_length_ = 0;
  // What put() wrote to the thread's scratch area (in the .cc file):
  // handed over before every call returns, so that the area is shared by
  // every decoder of a thread, and copying a decoder copies no area.
  std::size_t scratch_length_ = 0;
};

#endif  // STRIPTAG_TEXT_DECODER_H_
