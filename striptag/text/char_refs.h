// Character references and single characters of the readable-text
// conversion: named references (the longest name that fits), numeric ones
// with the HTML standard's repairs, windows-1252 bytes, and UTF-8.
#ifndef STRIPTAG_CHAR_REFS_H_
#define STRIPTAG_CHAR_REFS_H_

#include <cstddef>
#include <cstdint>

#include "striptag/text/text_tables.h"

/// The longest reference name, ';' included.
inline constexpr std::size_t kLongestReferenceName = 32;

/// True when some reference name begins with the `length` bytes of `text`
/// (when reading more characters may still complete a name).
bool begins_reference_name(const char* text, std::size_t length);

/// The reference whose name is the longest prefix of the `length` bytes of
/// `text` ("notin;" for "notin;x", "not" for "notit;"); nullptr when no name
/// is a prefix.
const NamedReference* longest_reference(const char* text, std::size_t length);

/// A reference name read one character at a time: the table entries whose
/// names begin with the characters so far (a range of the sorted table,
/// narrowed with each character), and the longest name among those
/// beginnings. The same answers as begins_reference_name and
/// longest_reference, without searching the whole table for each
/// character.
class ReferenceMatch {
 public:
  /// Forgets the characters read.
  void reset() {
    first_ = 0;
    last_ = kNamedReferenceCount;
    length_ = 0;
    longest_ = nullptr;
  }
  /// Adds `c` when some name begins with the characters so far and `c`;
  /// else returns false and keeps what was read.
  bool add(char c);
  /// The characters read.
  std::size_t length() const { return length_; }
  /// The longest name that is a beginning of the characters read, or
  /// nullptr.
  const NamedReference* longest() const { return longest_; }

 private:
  std::size_t first_ = 0;
  std::size_t last_ = kNamedReferenceCount;
  std::size_t length_ = 0;
  const NamedReference* longest_ = nullptr;
};

/// The character a numeric reference with the value `number` stands for:
/// 0, surrogates and values beyond U+10FFFF become U+FFFD; 0x80 to 0x9F
/// are read as windows-1252 (&#128; is the euro sign) where that code page
/// defines the byte. `number` saturates: callers stop adding digits once it
/// is past U+10FFFF.
char32_t numeric_reference(std::uint32_t number);

/// The character of the windows-1252 byte `byte`.
inline char32_t windows1252(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kWindows1252High[byte - 0x80] : byte;
}

/// Writes `c` (at most U+10FFFF, no surrogate) in UTF-8 at `out`; returns
/// the bytes written (1 to 4).
inline std::size_t put_utf8(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    out[0] = static_cast<unsigned char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  return 4;
}

#endif  // STRIPTAG_CHAR_REFS_H_
