// A streaming decoder of the encodings that web pages are written in, the
// same on every platform and in portable code: the single-byte sets, GBK
// and gb18030, Big5, EUC-JP, ISO-2022-JP, Shift_JIS, EUC-KR, UTF-16 of
// either byte order, x-user-defined and replacement, each as the WHATWG
// Encoding Standard decodes it (UTF-8 is read by TextDecoder itself).
#ifndef STRIPTAG_TEXT_ENCODING_DECODER_H_
#define STRIPTAG_TEXT_ENCODING_DECODER_H_

#include <cstddef>
#include <cstdint>

#include "striptag/text/web_encoding.h"

/// One stream, from its first byte to its last, given in blocks of any
/// size: a sequence cut by a block's end (a lead byte, the bytes of a
/// gb18030 four-byte code, half a UTF-16 unit or a lone lead surrogate, an
/// ISO-2022-JP escape and the mode it sets) is carried in the decoder's
/// fixed state to the next block. Bytes that make no character give
/// U+FFFD; an ASCII byte that ends a bad pair is kept as itself.
class EncodingDecoder {
 public:
  /// The room decode() and finish() need at least.
  static constexpr std::size_t kMinRoom = 16;

  /// Starts a new stream in `encoding`. False for UTF-8, which is not read
  /// here; decode() then takes nothing.
  bool start(WebEncoding encoding);

  /// Decodes the `length` bytes at `in` into UTF-8 at `out`, which has room
  /// for `room` bytes (at least kMinRoom). Stops at the end of the input or
  /// when the room left is below kMinRoom; sets `*used` to the input bytes
  /// taken (all of them when the room allows: nothing waits outside the
  /// decoder) and returns the bytes written.
  std::size_t decode(const unsigned char* in, std::size_t length, unsigned char* out,
                     std::size_t room, std::size_t* used);

  /// The end of the stream: a sequence left unfinished gives U+FFFD (and
  /// what an unfinished ISO-2022-JP escape held). Writes at most kMinRoom
  /// bytes at `out`; returns the bytes written. The decoder is then ready
  /// for a new stream in the same encoding.
  std::size_t finish(unsigned char* out);

 private:
  enum class Kind : unsigned char {
    kNone,
    kSingleByte,  // also x-user-defined
    kGb18030,     // also GBK
    kBig5,
    kEucJp,
    kIso2022Jp,
    kShiftJis,
    kEucKr,
    kReplacement,
    kUtf16Be,
    kUtf16Le,
  };
  enum class JisState : unsigned char {
    kAscii,
    kRoman,
    kKatakana,
    kLeadByte,
    kTrailByte,
    kEscapeStart,
    kEscape,
  };

  void reset();
  std::size_t decode_single_byte(const unsigned char* in, std::size_t length, unsigned char*& o,
                                 unsigned char* end);
  std::size_t decode_double_byte(const unsigned char* in, std::size_t length, unsigned char*& o,
                                 unsigned char* end);
  template <void (EncodingDecoder::*Step)(unsigned char, unsigned char*&)>
  std::size_t decode_pairs(const unsigned char* in, std::size_t length, unsigned char*& o,
                           unsigned char* end);
  std::size_t decode_iso2022jp(const unsigned char* in, std::size_t length, unsigned char*& o,
                               unsigned char* end);
  std::size_t decode_utf16(const unsigned char* in, std::size_t length, unsigned char*& o,
                           unsigned char* end);
  // One byte of a double-byte encoding, after the lead byte or without one.
  void step_gb18030(unsigned char b, unsigned char*& o);
  void step_big5(unsigned char b, unsigned char*& o);
  void step_euc_jp(unsigned char b, unsigned char*& o);
  void step_shift_jis(unsigned char b, unsigned char*& o);
  void step_euc_kr(unsigned char b, unsigned char*& o);
  // One byte of ISO-2022-JP, or the end of the stream (-1); true when the
  // stream is finished.
  bool step_iso2022jp(int b, unsigned char*& o);
  void push_front(unsigned char b);

  Kind kind_ = Kind::kNone;
  // Single-byte sets: the UTF-8 of the bytes 0x80 to 0xFF, its length in
  // the last of the four.
  unsigned char high_[128][4] = {};
  // The lead byte waiting for its trail (gb18030's first byte; the lead of
  // an ISO-2022-JP pair or escape); 0 for none.
  unsigned char lead_ = 0;
  unsigned char second_ = 0;  // gb18030's second and third bytes
  unsigned char third_ = 0;
  bool jis0212_ = false;      // EUC-JP: the pair after 0x8F
  JisState state_ = JisState::kAscii;
  JisState output_state_ = JisState::kAscii;
  bool output_flag_ = false;  // ISO-2022-JP: an escape with nothing after it yet
  unsigned char pending_[4] = {};  // ISO-2022-JP: bytes given back, read next
  unsigned char pending_count_ = 0;
  bool has_lead_byte_ = false;  // UTF-16: the first byte of a unit
  unsigned char lead_byte_ = 0;
  std::uint16_t lead_surrogate_ = 0;  // 0 for none
  bool replaced_ = false;  // replacement: its one U+FFFD given
};

#endif  // STRIPTAG_TEXT_ENCODING_DECODER_H_
