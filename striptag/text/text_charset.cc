/*
 * Picks a page's character set: a byte-order mark first, else a prescan of the page's head for a
 * meta element that declares one, else a default-constructed TextCharset. A label becomes a
 * TextCharset through web_encoding_for_label: UTF-8, windows-1252 and the two UTF-16 orders get
 * their own TextEncoding, and every other encoding is kLegacy with its standard name kept. The
 * prescan steps a single pointer over the head, skipping comments and tags and reading attributes
 * of meta elements with the same attribute reader. meta_charset applies the same rules to
 * attribute values already parsed elsewhere.
 */
#include "striptag/text/text_charset.h"

#include <cstring>

#include "striptag/text/web_encoding.h"

namespace {

// Whitespace here is space, tab, line feed, form feed and carriage return; a vertical tab does not
// count.
bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

unsigned char lower(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Setting bit 0x20 maps 'A' to 'Z' onto 'a' to 'z' and moves no other byte into that range, so
// only ASCII letters pass.
bool is_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// A piece of the head, compared without ASCII case.
struct Slice {
  const unsigned char* p = nullptr;
  std::size_t n = 0;

  // `word` must be lowercase ASCII: only the slice's bytes are lowered before comparing.
  bool is(const char* word) const {
    const std::size_t len = std::strlen(word);
    if (len != n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (lower(p[i]) != static_cast<unsigned char>(word[i])) return false;
    return true;
  }
};

// On an unknown label returns false and leaves `*charset` as it was; on success every field is
// reset first, so no legacy name from an earlier value survives.
bool charset_for_slice(Slice label, TextCharset* charset) {
  WebEncoding encoding;
  if (!web_encoding_for_label(reinterpret_cast<const char*>(label.p), label.n, &encoding))
    return false;
  *charset = TextCharset();
  // Every encoding not named below, replacement included, becomes kLegacy with its standard name.
  switch (encoding) {
    case WebEncoding::kUtf8:
      charset->encoding = TextEncoding::kUtf8;
      break;
    // A declaration names a page's bytes; x-user-defined is read as the
    // bytes' own code page would be.
    case WebEncoding::kWindows1252:
    case WebEncoding::kXUserDefined:
      charset->encoding = TextEncoding::kWindows1252;
      break;
    case WebEncoding::kUtf16Le:
      charset->encoding = TextEncoding::kUtf16Le;
      break;
    case WebEncoding::kUtf16Be:
      charset->encoding = TextEncoding::kUtf16Be;
      break;
    default:
      charset->encoding = TextEncoding::kLegacy;
      charset->legacy_name = web_encoding_name(encoding);
      break;
  }
  return true;
}

// The prescan of a page's head for a meta element that declares its
// character set, as the HTML standard describes it; the position never
// passes the end.
class Prescan {
 public:
  Prescan(const unsigned char* head, std::size_t length) : p_(head), end_(head + length) {}

  bool run(TextCharset* found) {
    while (p_ < end_) {
      // "<!-->" also ends at once, since its two dashes are the ones "<!--" opened with.
      if (starts("<!--")) {
        // Up to the first '>' that ends "-->", the dashes of "<!--" counted.
        const unsigned char* from = p_ + 2;
        for (p_ = from + 2; p_ < end_; ++p_)
          if (*p_ == '>' && p_ - 2 >= from && p_[-1] == '-' && p_[-2] == '-') break;
      } else if (starts_meta()) {
        // Skips "<meta"; the space or '/' after it is skipped by attribute().
        p_ += 5;
        if (meta(found)) return true;
        // A meta element that declares nothing known does not stop the prescan; the step at the
        // loop's end moves past its '>'.
        if (p_ >= end_) return false;
      } else if (p_ + 1 < end_ && p_[0] == '<' &&
                 (is_letter(p_[1]) || (p_[1] == '/' && p_ + 2 < end_ && is_letter(p_[2])))) {
        while (p_ < end_ && !is_space(*p_) && *p_ != '>') ++p_;
        // Attributes of other tags are read only to find where the tag ends, so a '>' inside a
        // quoted value does not end it.
        Slice name, value;
        while (attribute(&name, &value)) {
        }
        // The tag's end was never found before the head ran out.
        if (p_ >= end_) return false;
      } else if (starts("<!") || starts("</") || starts("<?")) {
        while (p_ < end_ && *p_ != '>') ++p_;
      }
      // Steps past the '>' that ended a construct, or past one byte that began none.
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
    // Needs six bytes: '<', "meta" and one space or '/'.
    if (end_ - p_ < 6 || p_[0] != '<') return false;
    if (!Slice{p_ + 1, 4}.is("meta")) return false;
    return is_space(p_[5]) || p_[5] == '/';
  }

  // One attribute of a tag; false at the tag's end or the head's end.
  bool attribute(Slice* name, Slice* value) {
    while (p_ < end_ && (is_space(*p_) || *p_ == '/')) ++p_;
    // A '>' ends the tag with no attribute; `p_` stays on it so the caller sees it.
    if (p_ >= end_ || *p_ == '>') return false;
    *name = Slice{p_, 0};
    *value = Slice{};
    // The name: '=' after at least one byte ends it.
    for (;;) {
      if (p_ >= end_) return false;
      const unsigned char c = *p_;
      // An '=' as the first byte is taken into the name.
      if (c == '=' && name->n > 0) break;
      if (is_space(c)) {
        while (p_ < end_ && is_space(*p_)) ++p_;
        if (p_ >= end_) return false;
        // A name followed by spaces and then something other than '=' has no value; `p_` stays on
        // that byte, which starts the next attribute.
        if (*p_ != '=') return true;
        break;
      }
      // '/' or '>' ends a name with no value; `p_` is left on it for the next call.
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
      // A quote never closed before the head's end drops the attribute.
      if (p_ >= end_) return false;
      ++p_;
      return true;
    }
    // "name=>" gives an empty value; the next call then stops at the '>'.
    if (*p_ == '>') return true;
    *value = Slice{p_, 0};
    while (p_ < end_ && !is_space(*p_) && *p_ != '>') ++p_, ++value->n;
    // An unquoted value that runs to the head's end is dropped.
    return p_ < end_;
  }

  // The attributes of one meta element; true when they declare a
  // character set known here.
  bool meta(TextCharset* found) {
    // Each of the three attributes counts only on its first appearance; later copies are skipped.
    bool seen_http_equiv = false, seen_content = false, seen_charset = false;
    bool got_pragma = false;
    // 1 when the charset came from content, which then also needs http-equiv="content-type"; 0
    // when it came from a charset attribute.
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
        // content is read only while no charset is set, so a charset attribute seen first wins and
        // content is then ignored.
        if (state == kNull && label_in_content(value, &label) &&
            charset_for_slice(label, &charset)) {
          state = kKnown;
          need_pragma = 1;
        }
      } else if (name.is("charset")) {
        if (seen_charset) continue;
        seen_charset = true;
        // A charset attribute decides even after content found a label: an unknown label makes the
        // whole element fail.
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
      // An opening quote without its close gives no label.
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
  // The only change made: UTF-16 of either order becomes UTF-8; every other set passes as it is.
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

// Maps a label to a TextCharset without the UTF-16 rule that declarations get.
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

// Legacy sets are equal only by name, and a null name never equals anything, itself included;
// other sets are equal by encoding alone.
bool same_charset(const TextCharset& a, const TextCharset& b) {
  if (a.encoding != b.encoding) return false;
  if (a.encoding != TextEncoding::kLegacy) return true;
  return a.legacy_name != nullptr && b.legacy_name != nullptr &&
         std::strcmp(a.legacy_name, b.legacy_name) == 0;
}

// The same mapping as the pointer form above, for a std::string.
bool charset_for_label(const std::string& label, TextCharset* charset) {
  return charset_for_slice(
      Slice{reinterpret_cast<const unsigned char*>(label.data()), label.size()}, charset);
}

// A byte-order mark wins over any declaration; its length is recorded in mark_length. The UTF-8
// mark is tested first, being the longest.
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
  // Only the first kCharsetPrescanLength bytes are scanned, however long the head given.
  if (length > kCharsetPrescanLength) length = kCharsetPrescanLength;
  TextCharset declared;
  if (Prescan(head, length).run(&declared)) return declared;
  // No mark and no known declaration: the default-constructed TextCharset.
  return charset;
}
