#include "striptag/text/text_charset.h"

#include <cstring>

namespace {

// A character set and the labels that name it, as browsers accept them.
struct Labels {
  TextEncoding encoding;
  const char* name;  // for kLegacy: the name the platform decoder knows
  const char* labels[18];
};

const Labels kCharsets[] = {
    {TextEncoding::kUtf8, nullptr,
     {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8",
      "x-unicode20utf8"}},
    {TextEncoding::kWindows1252, nullptr,
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
      "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
      "us-ascii", "windows-1252", "x-cp1252"}},
    // A declaration names a page's bytes; x-user-defined is read as the
    // bytes' own code page would be.
    {TextEncoding::kWindows1252, nullptr, {"x-user-defined"}},
    {TextEncoding::kUtf16Le, nullptr,
     {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
    {TextEncoding::kUtf16Be, nullptr, {"unicodefffe", "utf-16be"}},
    {TextEncoding::kLegacy, "KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {TextEncoding::kLegacy, "KOI8-U", {"koi8-ru", "koi8-u"}},
    {TextEncoding::kLegacy, "Shift_JIS",
     {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
      "x-sjis"}},
    {TextEncoding::kLegacy, "GBK",
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
      "iso-ir-58", "x-gbk"}},
    {TextEncoding::kLegacy, "gb18030", {"gb18030"}},
    {TextEncoding::kLegacy, "Big5", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {TextEncoding::kLegacy, "EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {TextEncoding::kLegacy, "ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
    {TextEncoding::kLegacy, "EUC-KR",
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
      "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
    {TextEncoding::kLegacy, "IBM866", {"866", "cp866", "csibm866", "ibm866"}},
    {TextEncoding::kLegacy, "ISO-8859-2",
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
      "iso_8859-2:1987", "l2", "latin2"}},
    {TextEncoding::kLegacy, "ISO-8859-5",
     {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
      "iso_8859-5", "iso_8859-5:1988"}},
    {TextEncoding::kLegacy, "ISO-8859-7",
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
      "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    {TextEncoding::kLegacy, "ISO-8859-15",
     {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {TextEncoding::kLegacy, "windows-874",
     {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {TextEncoding::kLegacy, "windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
    {TextEncoding::kLegacy, "windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
    {TextEncoding::kLegacy, "windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
    {TextEncoding::kLegacy, "windows-1254",
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599",
      "iso_8859-9", "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {TextEncoding::kLegacy, "windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
    {TextEncoding::kLegacy, "windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
    {TextEncoding::kLegacy, "windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
    {TextEncoding::kLegacy, "windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
    {TextEncoding::kLegacy, "macintosh", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
};

bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

unsigned char lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool is_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// A piece of the head, compared without ASCII case.
struct Slice {
  const unsigned char* p = nullptr;
  std::size_t n = 0;

  bool is(const char* word) const {
    const std::size_t len = std::strlen(word);
    if (len != n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (lower(p[i]) != static_cast<unsigned char>(word[i])) return false;
    return true;
  }
};

bool charset_for_slice(Slice label, TextCharset* charset) {
  while (label.n > 0 && is_space(label.p[0])) ++label.p, --label.n;
  while (label.n > 0 && is_space(label.p[label.n - 1])) --label.n;
  for (const Labels& set : kCharsets) {
    for (const char* name : set.labels) {
      if (name == nullptr) break;
      if (label.is(name)) {
        *charset = TextCharset();
        charset->encoding = set.encoding;
        charset->legacy_name = set.name;
        return true;
      }
    }
  }
  return false;
}

// The prescan of a page's head for a meta element that declares its
// character set, as the HTML standard describes it; the position never
// passes the end.
class Prescan {
 public:
  Prescan(const unsigned char* head, std::size_t length) : p_(head), end_(head + length) {}

  bool run(TextCharset* found) {
    while (p_ < end_) {
      if (starts("<!--")) {
        // Up to the first '>' that ends "-->", the dashes of "<!--" counted.
        const unsigned char* from = p_ + 2;
        for (p_ = from + 2; p_ < end_; ++p_)
          if (*p_ == '>' && p_ - 2 >= from && p_[-1] == '-' && p_[-2] == '-') break;
      } else if (starts_meta()) {
        p_ += 5;
        if (meta(found)) return true;
        if (p_ >= end_) return false;
      } else if (p_ + 1 < end_ && p_[0] == '<' &&
                 (is_letter(p_[1]) || (p_[1] == '/' && p_ + 2 < end_ && is_letter(p_[2])))) {
        while (p_ < end_ && !is_space(*p_) && *p_ != '>') ++p_;
        Slice name, value;
        while (attribute(&name, &value)) {
        }
        if (p_ >= end_) return false;
      } else if (starts("<!") || starts("</") || starts("<?")) {
        while (p_ < end_ && *p_ != '>') ++p_;
      }
      if (p_ < end_) ++p_;
    }
    return false;
  }

 private:
  bool starts(const char* text) const {
    const std::size_t n = std::strlen(text);
    return static_cast<std::size_t>(end_ - p_) >= n && std::memcmp(p_, text, n) == 0;
  }

  bool starts_meta() const {
    if (end_ - p_ < 6 || p_[0] != '<') return false;
    if (!Slice{p_ + 1, 4}.is("meta")) return false;
    return is_space(p_[5]) || p_[5] == '/';
  }

  // One attribute of a tag; false at the tag's end or the head's end.
  bool attribute(Slice* name, Slice* value) {
    while (p_ < end_ && (is_space(*p_) || *p_ == '/')) ++p_;
    if (p_ >= end_ || *p_ == '>') return false;
    *name = Slice{p_, 0};
    *value = Slice{};
    // The name: '=' after at least one byte ends it.
    for (;;) {
      if (p_ >= end_) return false;
      const unsigned char c = *p_;
      if (c == '=' && name->n > 0) break;
      if (is_space(c)) {
        while (p_ < end_ && is_space(*p_)) ++p_;
        if (p_ >= end_) return false;
        if (*p_ != '=') return true;
        break;
      }
      if (c == '/' || c == '>') return true;
      ++name->n;
      ++p_;
    }
    ++p_;  // the '='
    while (p_ < end_ && is_space(*p_)) ++p_;
    if (p_ >= end_) return false;
    if (*p_ == '"' || *p_ == '\'') {
      const unsigned char quote = *p_++;
      *value = Slice{p_, 0};
      while (p_ < end_ && *p_ != quote) ++p_, ++value->n;
      if (p_ >= end_) return false;
      ++p_;
      return true;
    }
    if (*p_ == '>') return true;
    *value = Slice{p_, 0};
    while (p_ < end_ && !is_space(*p_) && *p_ != '>') ++p_, ++value->n;
    return p_ < end_;
  }

  // The attributes of one meta element; true when they declare a
  // character set known here.
  bool meta(TextCharset* found) {
    bool seen_http_equiv = false, seen_content = false, seen_charset = false;
    bool got_pragma = false;
    int need_pragma = -1;  // not yet known, 0 no, 1 yes
    enum { kNull, kFailure, kKnown } state = kNull;
    TextCharset charset;
    Slice name, value;
    while (attribute(&name, &value)) {
      if (name.is("http-equiv")) {
        if (seen_http_equiv) continue;
        seen_http_equiv = true;
        if (value.is("content-type")) got_pragma = true;
      } else if (name.is("content")) {
        if (seen_content) continue;
        seen_content = true;
        Slice label;
        if (state == kNull && label_in_content(value, &label) &&
            charset_for_slice(label, &charset)) {
          state = kKnown;
          need_pragma = 1;
        }
      } else if (name.is("charset")) {
        if (seen_charset) continue;
        seen_charset = true;
        state = charset_for_slice(value, &charset) ? kKnown : kFailure;
        need_pragma = 0;
      }
    }
    if (need_pragma < 0 || (need_pragma == 1 && !got_pragma) || state != kKnown) return false;
    *found = as_declared(charset);
    return true;
  }

 public:
  // The label after "charset=" in a content attribute's value.
  static bool label_in_content(Slice content, Slice* label) {
    const unsigned char* p = content.p;
    const unsigned char* end = content.p + content.n;
    for (;;) {
      // The next "charset", without case.
      while (end - p >= 7 && !Slice{p, 7}.is("charset")) ++p;
      if (end - p < 7) return false;
      p += 7;
      while (p < end && is_space(*p)) ++p;
      if (p < end && *p == '=') break;
    }
    ++p;
    while (p < end && is_space(*p)) ++p;
    if (p >= end) return false;
    if (*p == '"' || *p == '\'') {
      const unsigned char quote = *p++;
      const unsigned char* close = p;
      while (close < end && *close != quote) ++close;
      if (close >= end) return false;
      *label = Slice{p, static_cast<std::size_t>(close - p)};
      return true;
    }
    const unsigned char* stop = p;
    while (stop < end && !is_space(*stop) && *stop != ';') ++stop;
    *label = Slice{p, static_cast<std::size_t>(stop - p)};
    return true;
  }

  // A set a page declares: UTF-16 cannot be (the declaration itself is
  // ASCII), and is read as UTF-8.
 public:
  static TextCharset as_declared(TextCharset charset) {
    if (charset.encoding == TextEncoding::kUtf16Le || charset.encoding == TextEncoding::kUtf16Be)
      charset.encoding = TextEncoding::kUtf8;
    return charset;
  }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
};

}  // namespace

bool charset_for_label(const unsigned char* label, std::size_t length, TextCharset* charset) {
  return charset_for_slice(Slice{label, length}, charset);
}

bool meta_charset(const unsigned char* charset, std::size_t charset_length, bool pragma,
                  const unsigned char* content, std::size_t content_length, TextCharset* found) {
  TextCharset set;
  Slice label;
  if (charset != nullptr && charset_for_slice(Slice{charset, charset_length}, &set)) {
    *found = Prescan::as_declared(set);
    return true;
  }
  if (pragma && content != nullptr &&
      Prescan::label_in_content(Slice{content, content_length}, &label) &&
      charset_for_slice(label, &set)) {
    *found = Prescan::as_declared(set);
    return true;
  }
  return false;
}

bool same_charset(const TextCharset& a, const TextCharset& b) {
  if (a.encoding != b.encoding) return false;
  if (a.encoding != TextEncoding::kLegacy) return true;
  return a.legacy_name != nullptr && b.legacy_name != nullptr &&
         std::strcmp(a.legacy_name, b.legacy_name) == 0;
}

bool charset_for_label(const std::string& label, TextCharset* charset) {
  return charset_for_slice(
      Slice{reinterpret_cast<const unsigned char*>(label.data()), label.size()}, charset);
}

TextCharset detect_charset(const unsigned char* head, std::size_t length) {
  TextCharset charset;
  if (length >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
    charset.encoding = TextEncoding::kUtf8;
    charset.mark_length = 3;
    return charset;
  }
  if (length >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
    charset.encoding = TextEncoding::kUtf16Le;
    charset.mark_length = 2;
    return charset;
  }
  if (length >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
    charset.encoding = TextEncoding::kUtf16Be;
    charset.mark_length = 2;
    return charset;
  }
  if (length > kCharsetPrescanLength) length = kCharsetPrescanLength;
  TextCharset declared;
  if (Prescan(head, length).run(&declared)) return declared;
  return charset;
}
