/*
 * Maps each WebEncoding to its name, its single-byte index name and its labels through one table,
 * kEncodings, whose position is the enumerator's value. Name and index lookups read that position
 * directly. web_encoding_named scans the names with an exact comparison. web_encoding_for_label
 * trims label white space from both ends, then scans every label of every entry in table order and
 * compares with ASCII letters lowercased.
 */
#include "striptag/text/web_encoding.h"

#include <cstring>

namespace {

// An encoding, its name, its index when it is a single-byte one, and its
// labels, in the order of the enumeration.
struct EncodingEntry {
  // Stored so the scanning lookups can return it; entry() ignores this field and relies on the
  // entry's position instead.
  WebEncoding encoding;
  // Compared byte for byte, case included, by web_encoding_named, so "ISO-8859-8-I" and
  // "ISO-8859-8" are distinct names.
  const char* name;
  // nullptr for the multi-byte and special entries; ISO-8859-8 and ISO-8859-8-I both point at
  // "iso-8859-8".
  const char* single_byte_index;
  // Aggregate initialization fills the unused slots with nullptr, so a shorter list is terminated
  // without writing it; windows-1252 fills 17 of the 18 slots, and the range-for in
  // web_encoding_for_label also stops at the array's end.
  const char* labels[18];  // ended by the first nullptr
};

// Entry i must hold the encoding whose enumerator value is i. All labels are written in lowercase,
// because equals_lower lowers only the input side.
const EncodingEntry kEncodings[] = {
    {WebEncoding::kUtf8, "UTF-8", nullptr,
     {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8",
      "x-unicode20utf8"}},
    {WebEncoding::kIbm866, "IBM866", "ibm866", {"866", "cp866", "csibm866", "ibm866"}},
    {WebEncoding::kIso8859_2, "ISO-8859-2", "iso-8859-2",
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
      "iso_8859-2:1987", "l2", "latin2"}},
    {WebEncoding::kIso8859_3, "ISO-8859-3", "iso-8859-3",
     {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3",
      "iso_8859-3:1988", "l3", "latin3"}},
    {WebEncoding::kIso8859_4, "ISO-8859-4", "iso-8859-4",
     {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4",
      "iso_8859-4:1988", "l4", "latin4"}},
    {WebEncoding::kIso8859_5, "ISO-8859-5", "iso-8859-5",
     {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
      "iso_8859-5", "iso_8859-5:1988"}},
    {WebEncoding::kIso8859_6, "ISO-8859-6", "iso-8859-6",
     {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114",
      "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596",
      "iso_8859-6", "iso_8859-6:1987"}},
    {WebEncoding::kIso8859_7, "ISO-8859-7", "iso-8859-7",
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
      "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {WebEncoding::kIso8859_8, "ISO-8859-8", "iso-8859-8",
     {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
      "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
    {WebEncoding::kIso8859_8I, "ISO-8859-8-I", "iso-8859-8",
     {"csiso88598i", "iso-8859-8-i", "logical"}},
    {WebEncoding::kIso8859_10, "ISO-8859-10", "iso-8859-10",
     {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
    {WebEncoding::kIso8859_13, "ISO-8859-13", "iso-8859-13",
     {"iso-8859-13", "iso8859-13", "iso885913"}},
    {WebEncoding::kIso8859_14, "ISO-8859-14", "iso-8859-14",
     {"iso-8859-14", "iso8859-14", "iso885914"}},
    {WebEncoding::kIso8859_15, "ISO-8859-15", "iso-8859-15",
     {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {WebEncoding::kIso8859_16, "ISO-8859-16", "iso-8859-16", {"iso-8859-16"}},
    {WebEncoding::kKoi8R, "KOI8-R", "koi8-r", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {WebEncoding::kKoi8U, "KOI8-U", "koi8-u", {"koi8-ru", "koi8-u"}},
    {WebEncoding::kMacintosh, "macintosh", "macintosh",
     {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {WebEncoding::kWindows874, "windows-874", "windows-874",
     {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {WebEncoding::kWindows1250, "windows-1250", "windows-1250",
     {"cp1250", "windows-1250", "x-cp1250"}},
    {WebEncoding::kWindows1251, "windows-1251", "windows-1251",
     {"cp1251", "windows-1251", "x-cp1251"}},
    {WebEncoding::kWindows1252, "windows-1252", "windows-1252",
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
      "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
      "us-ascii", "windows-1252", "x-cp1252"}},
    {WebEncoding::kWindows1253, "windows-1253", "windows-1253",
     {"cp1253", "windows-1253", "x-cp1253"}},
    {WebEncoding::kWindows1254, "windows-1254", "windows-1254",
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599",
      "iso_8859-9", "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {WebEncoding::kWindows1255, "windows-1255", "windows-1255",
     {"cp1255", "windows-1255", "x-cp1255"}},
    {WebEncoding::kWindows1256, "windows-1256", "windows-1256",
     {"cp1256", "windows-1256", "x-cp1256"}},
    {WebEncoding::kWindows1257, "windows-1257", "windows-1257",
     {"cp1257", "windows-1257", "x-cp1257"}},
    {WebEncoding::kWindows1258, "windows-1258", "windows-1258",
     {"cp1258", "windows-1258", "x-cp1258"}},
    {WebEncoding::kXMacCyrillic, "x-mac-cyrillic", "x-mac-cyrillic",
     {"x-mac-cyrillic", "x-mac-ukrainian"}},
    {WebEncoding::kGbk, "GBK", nullptr,
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
      "iso-ir-58", "x-gbk"}},
    {WebEncoding::kGb18030, "gb18030", nullptr, {"gb18030"}},
    {WebEncoding::kBig5, "Big5", nullptr, {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {WebEncoding::kEucJp, "EUC-JP", nullptr, {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {WebEncoding::kIso2022Jp, "ISO-2022-JP", nullptr, {"csiso2022jp", "iso-2022-jp"}},
    {WebEncoding::kShiftJis, "Shift_JIS", nullptr,
     {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
      "x-sjis"}},
    {WebEncoding::kEucKr, "EUC-KR", nullptr,
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
      "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
    {WebEncoding::kReplacement, "replacement", nullptr,
     {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr",
      "replacement"}},
    {WebEncoding::kUtf16Be, "UTF-16BE", nullptr, {"unicodefffe", "utf-16be"}},
    {WebEncoding::kUtf16Le, "UTF-16LE", nullptr,
     {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
    {WebEncoding::kXUserDefined, "x-user-defined", nullptr, {"x-user-defined"}},
};

// Catches a missing or extra entry by count only; two swapped entries would still pass and make
// entry() return the wrong data.
static_assert(sizeof kEncodings / sizeof *kEncodings == kWebEncodingCount,
              "one entry for every encoding");

// Label white space: tab, line feed, form feed, carriage return, space.
bool is_label_space(unsigned char c) {
  // Only these five bytes are trimmed; a vertical tab (0x0B) or a non-ASCII space stays in the
  // label, and no label then matches.
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// Compares `length` input bytes with a NUL-terminated label, lowering only A to Z in the input.
// For example "Latin1" (6 bytes) matches "latin1", while "latin" (5 bytes) runs out and fails
// because label[5] is '1', not the terminator.
bool equals_lower(const unsigned char* text, std::size_t length, const char* label) {
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    // Testing label[i] for the terminator first stops a shorter label from being read past its
    // end, and makes a NUL byte in the input a mismatch.
    if (label[i] == '\0' || c != static_cast<unsigned char>(label[i])) return false;
  }
  // Every input byte matched, so the label must end here as well; otherwise the input was only a
  // prefix of it.
  return label[length] == '\0';
}

// No range check is made, so `encoding` must be one of the enumerators, below kWebEncodingCount.
const EncodingEntry& entry(WebEncoding encoding) {
  return kEncodings[static_cast<int>(encoding)];
}

}  // namespace

const char* web_encoding_name(WebEncoding encoding) { return entry(encoding).name; }

const char* web_encoding_single_byte_index(WebEncoding encoding) {
  return entry(encoding).single_byte_index;
}

// A linear scan over all entries. `name` must be NUL-terminated and must match in case, and
// *encoding is written only when a name matches.
bool web_encoding_named(const char* name, WebEncoding* encoding) {
  for (const EncodingEntry& e : kEncodings) {
    if (std::strcmp(e.name, name) == 0) {
      *encoding = e.encoding;
      return true;
    }
  }
  return false;
}

bool web_encoding_for_label(const char* label, std::size_t length, WebEncoding* encoding) {
  // `label` need not be NUL-terminated. The trimming moves p forward and shrinks length, so "
  // UTF8\n" (6 bytes) becomes "UTF8" (4 bytes) and matches "utf8".
  const auto* p = reinterpret_cast<const unsigned char*>(label);
  while (length > 0 && is_label_space(p[0])) ++p, --length;
  while (length > 0 && is_label_space(p[length - 1])) --length;
  // An empty label, or one made only of white space, matches nothing, and the scan is skipped.
  if (length == 0) return false;
  for (const EncodingEntry& e : kEncodings) {
    for (const char* l : e.labels) {
      // The first empty slot ends this entry's labels.
      if (l == nullptr) break;
      // The first match in table order decides the result; when nothing matches, *encoding is left
      // untouched.
      if (equals_lower(p, length, l)) {
        *encoding = e.encoding;
        return true;
      }
    }
  }
  return false;
}
