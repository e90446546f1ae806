// The encodings that web pages are written in, with their names and the
// labels that declare them, as browsers know them (the WHATWG Encoding
// Standard's list).
#ifndef STRIPTAG_TEXT_WEB_ENCODING_H_
#define STRIPTAG_TEXT_WEB_ENCODING_H_

#include <cstddef>

enum class WebEncoding : unsigned char {
  kUtf8,
  kIbm866,
  kIso8859_2,
  kIso8859_3,
  kIso8859_4,
  kIso8859_5,
  kIso8859_6,
  kIso8859_7,
  kIso8859_8,
  kIso8859_8I,
  kIso8859_10,
  kIso8859_13,
  kIso8859_14,
  kIso8859_15,
  kIso8859_16,
  kKoi8R,
  kKoi8U,
  kMacintosh,
  kWindows874,
  kWindows1250,
  kWindows1251,
  kWindows1252,
  kWindows1253,
  kWindows1254,
  kWindows1255,
  kWindows1256,
  kWindows1257,
  kWindows1258,
  kXMacCyrillic,
  kGbk,
  kGb18030,
  kBig5,
  kEucJp,
  kIso2022Jp,
  kShiftJis,
  kEucKr,
  kReplacement,
  kUtf16Be,
  kUtf16Le,
  kXUserDefined,
};

/// The number of encodings: every value below it is one.
inline constexpr int kWebEncodingCount = static_cast<int>(WebEncoding::kXUserDefined) + 1;

/// The encoding's name ("Shift_JIS", "windows-1252", "ISO-8859-8-I").
const char* web_encoding_name(WebEncoding encoding);

/// The encoding whose name is `name` (exactly as web_encoding_name gives
/// it); false when none is.
bool web_encoding_named(const char* name, WebEncoding* encoding);

/// The encoding that the `length` bytes at `label` declare: ASCII letter
/// case and white space around the label ignored ("gb2312" is GBK,
/// "latin1" windows-1252, "x-sjis" Shift_JIS). False for an unknown label.
bool web_encoding_for_label(const char* label, std::size_t length, WebEncoding* encoding);

/// For a single-byte encoding, the name of its index ("iso-8859-8" for
/// both ISO-8859-8 and ISO-8859-8-I); nullptr for the others.
const char* web_encoding_single_byte_index(WebEncoding encoding);

#endif  // STRIPTAG_TEXT_WEB_ENCODING_H_
