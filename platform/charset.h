// Decoding text of the legacy character sets (KOI8-R, Shift_JIS, GBK and
// others) into UTF-8: iconv on POSIX, MultiByteToWideChar on Windows.
#ifndef PLATFORM_CHARSET_H_
#define PLATFORM_CHARSET_H_

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

/// One decoding, from the first byte of a file to its last; the state of a
/// character set with shift sequences lives here from piece to piece.
class CharsetDecoder {
 public:
  CharsetDecoder();
  ~CharsetDecoder();
  CharsetDecoder(const CharsetDecoder&) = delete;
  CharsetDecoder& operator=(const CharsetDecoder&) = delete;

  /// Starts decoding the character set `name`, a browser's name for it
  /// ("KOI8-R", "Shift_JIS", "GBK", "windows-1251", ...). False when this
  /// platform cannot decode it; the decoder is then closed.
  bool open(const char* name);

  /// Decodes the `length` bytes at `in` into UTF-8 at `out`, which has
  /// room for `room` bytes (at least 16). Stops at the end of the input,
  /// before a character cut off by it, or when the room is used up. A byte
  /// that begins no character of the set gives U+FFFD. Sets `*used` to the
  /// input bytes consumed and returns the bytes written: never more than
  /// three for each byte consumed.
  std::size_t decode(const unsigned char* in, std::size_t length, unsigned char* out,
                     std::size_t room, std::size_t* used);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// A text in the system's own character set (a command-line argument) as
/// UTF-8, to be matched against text read from a Unicode file: unchanged on
/// POSIX, whose system text is UTF-8; converted from the ANSI code page on
/// Windows (unchanged when that fails).
std::string system_text_to_utf8(const std::string& text);

}  // namespace platform

#endif  // PLATFORM_CHARSET_H_
