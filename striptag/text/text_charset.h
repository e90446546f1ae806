// The character set of a page for the readable-text conversion: a
// byte-order mark, else a charset declared in the first 1,024 bytes (the
// HTML prescan of meta elements), else UTF-8 with stray bytes read as
// windows-1252. (A declaration further on is found by the tokenizer.)
#ifndef STRIPTAG_TEXT_CHARSET_H_
#define STRIPTAG_TEXT_CHARSET_H_

#include <cstddef>
#include <string>

/// How the bytes of a file are read.
enum class TextEncoding {
  kUndeclared,   ///< UTF-8; a byte that is not part of valid UTF-8 is windows-1252
  kUtf8,         ///< declared UTF-8: bytes that are not valid UTF-8 give U+FFFD
  kWindows1252,  ///< every byte windows-1252 (also ISO-8859-1 and US-ASCII)
  kUtf16Le,
  kUtf16Be,
  kLegacy,       ///< another encoding of the web, decoded by EncodingDecoder
};

struct TextCharset {
  TextEncoding encoding = TextEncoding::kUndeclared;
  /// The encoding's name for kLegacy ("KOI8-R", "Shift_JIS", "GBK", ...), as
  /// web_encoding_name() gives it.
  const char* legacy_name = nullptr;
  /// Bytes of a byte-order mark at the start, not part of the text.
  std::size_t mark_length = 0;
};

/// The bytes a page may declare its character set in.
inline constexpr std::size_t kCharsetPrescanLength = 1024;

/// The character set of the label `label` (compared without ASCII case,
/// white space around it ignored), as a browser reads it; false when the
/// label names no character set known here.
bool charset_for_label(const std::string& label, TextCharset* charset);

/// The same for the `length` bytes at `label`.
bool charset_for_label(const unsigned char* label, std::size_t length, TextCharset* charset);

/// The character set a meta element declares: its `charset` attribute's
/// value (null when it has none), else, when its http-equiv is
/// Content-Type, the charset named in its `content` value (null when it has
/// none); as the prescan reads them (a declared UTF-16 is UTF-8). False when
/// it declares none known here.
bool meta_charset(const unsigned char* charset, std::size_t charset_length,
                  bool pragma, const unsigned char* content, std::size_t content_length,
                  TextCharset* found);

/// True when `a` and `b` read bytes alike (the same encoding, the same
/// legacy set).
bool same_charset(const TextCharset& a, const TextCharset& b);

/// The character set of a file that begins with the `length` bytes of
/// `head` (its first kCharsetPrescanLength bytes, or the whole file when
/// shorter). A declared UTF-16 is read as UTF-8 (the declaration, being
/// ASCII, cannot be UTF-16 itself); an unknown label is passed over.
TextCharset detect_charset(const unsigned char* head, std::size_t length);

#endif  // STRIPTAG_TEXT_CHARSET_H_
