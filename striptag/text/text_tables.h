// Tables of the readable-text conversion, generated from Python's standard
// library by tools/make_text_tables.py (see generated/text_tables.generated.cc): never typed.
#ifndef STRIPTAG_TEXT_TABLES_H_
#define STRIPTAG_TEXT_TABLES_H_

#include <cstddef>

/// One named character reference: its name without the '&' (with the ';'
/// where the name has one; the legacy forms have none) and the one or two
/// characters it stands for (`second` is 0 for one).
struct NamedReference {
  const char* name;
  unsigned char length;
  char32_t first;
  char32_t second;
};

/// Every named character reference of the HTML standard, sorted by name
/// byte by byte (so that every name directly precedes the longer names it
/// begins).
extern const NamedReference kNamedReferences[];
extern const std::size_t kNamedReferenceCount;

/// The characters of the bytes 0x80 to 0x9F in windows-1252; each byte that
/// the code page leaves undefined stands for the C1 control of its number.
extern const char32_t kWindows1252High[32];

#endif  // STRIPTAG_TEXT_TABLES_H_
