/*
 * Turns XML into readable text while it streams. detect_xml_charset picks the input's encoding
 * first: a byte-order mark, then the UTF-16 form of "<?", then the declaration's encoding label,
 * else UTF-8. feed() then runs a byte-level state machine whose state (state_, matched_, depth_,
 * quote_, ref_) carries over between calls, so a construct may be split across chunks. text_run
 * writes plain and CDATA text with white space folded, and resolve/unresolved decode references.
 * finish() must come last: it writes whatever a cut-off "<", reference or "]" left pending, then
 * closes the sink.
 */
#include "striptag/text/text_xml.h"

#include <cstring>

enum XmlTextTokenizer::State : unsigned char {
  kText,  // must be the first: a new tokenizer starts here
  kLt,
  kTag,
  // Inside a quoted value a '>' does not end the tag or declaration; quote_ holds the byte that
  // closes the value.
  kTagQuote,
  kBang,
  kBangDash,
  kCdataOpen,
  kComment,
  kCdata,
  kCdataEnd,
  kDecl,
  kDeclQuote,
  kPi,
  kRef,
};

namespace {

bool is_space(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// Setting bit 0x20 folds 'A'-'Z' onto 'a'-'z', so one range test covers both cases and no other
// byte falls inside it.
bool is_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

// The bytes that end a run of text: white space, NUL, the first byte of
// U+00A0 (and of the other characters from U+0080 to U+00BF), and '<' and
// '&' (in text) or ']' (in a CDATA section).
struct StopTable {
  bool stop[256];
};

// The tables are built at compile time. '<' and '&' stop only plain text, because inside a CDATA
// section they are literal and only ']' can begin its end.
constexpr StopTable make_stops(bool cdata) {
  StopTable t{};
  for (unsigned char c : {' ', '\t', '\n', '\r', '\f'}) t.stop[c] = true;
  t.stop[0] = true;
  t.stop[0xC2] = true;
  if (cdata) {
    t.stop[static_cast<unsigned char>(']')] = true;
  } else {
    t.stop[static_cast<unsigned char>('<')] = true;
    t.stop[static_cast<unsigned char>('&')] = true;
  }
  return t;
}

constexpr StopTable kTextStops = make_stops(false);
constexpr StopTable kCdataStops = make_stops(true);

constexpr char kCdataOpening[] = "[CDATA[";

void emit_ascii(const char* text, TextSink& sink) {
  sink.text(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

// The bytes at `p` up to `end` past the first `byte`; `end` when none.
const unsigned char* past(const unsigned char* p, const unsigned char* end, unsigned char byte) {
  const void* at = std::memchr(p, byte, static_cast<std::size_t>(end - p));
  // Returning one past the match means a hit on the chunk's last byte also yields `end`; callers
  // tell it from a miss by checking p[-1].
  return at == nullptr ? end : static_cast<const unsigned char*>(at) + 1;
}

// The label of the encoding pseudo-attribute of an XML declaration at the
// start of `head`; false when there is none.
bool declared_encoding(const unsigned char* head, std::size_t length, const unsigned char** label,
                       std::size_t* label_length) {
  // "<?xml" must be followed by white space, so "<?xml-stylesheet" does not count as a
  // declaration.
  if (length < 6 || std::memcmp(head, "<?xml", 5) != 0 || !is_space(head[5])) return false;
  const unsigned char* end = head + length;
  const unsigned char* close = head + 5;
  while (close + 1 < end && !(close[0] == '?' && close[1] == '>')) ++close;
  for (const unsigned char* p = head + 5; p + 8 <= close; ++p) {
    // The white space before it rejects names that merely end in "encoding". The first hit
    // decides: a malformed value after it gives false rather than a further search.
    if (std::memcmp(p, "encoding", 8) != 0 || !is_space(p[-1])) continue;
    p += 8;
    while (p < close && is_space(*p)) ++p;
    if (p >= close || *p != '=') return false;
    ++p;
    while (p < close && is_space(*p)) ++p;
    if (p >= close || (*p != '"' && *p != '\'')) return false;
    const unsigned char quote = *p++;
    const unsigned char* stop = p;
    while (stop < close && *stop != quote) ++stop;
    if (stop >= close) return false;
    *label = p;
    *label_length = static_cast<std::size_t>(stop - p);
    // For `<?xml version="1.0" encoding='ISO-8859-1'?>` this points at ISO-8859-1 with
    // label_length 10.
    return true;
  }
  return false;
}

}  // namespace

TextCharset detect_xml_charset(const unsigned char* head, std::size_t length) {
  // A byte-order mark is at most three bytes long, so only those are passed on; a nonzero
  // mark_length means one was found.
  TextCharset charset = detect_charset(head, length < 3 ? length : 3);
  if (charset.mark_length != 0) return charset;
  charset = TextCharset();
  charset.encoding = TextEncoding::kUtf8;
  // "<?" in UTF-16 without a mark.
  if (length >= 4 && std::memcmp(head, "<\0?\0", 4) == 0) {
    charset.encoding = TextEncoding::kUtf16Le;
  } else if (length >= 4 && std::memcmp(head, "\0<\0?", 4) == 0) {
    charset.encoding = TextEncoding::kUtf16Be;
  } else {
    const unsigned char* label = nullptr;
    std::size_t label_length = 0;
    TextCharset declared;
    // An unknown label, or no declaration at all, leaves the UTF-8 default.
    if (declared_encoding(head, length, &label, &label_length) &&
        charset_for_label(label, label_length, &declared) &&
        declared.encoding != TextEncoding::kUtf16Le &&
        declared.encoding != TextEncoding::kUtf16Be)
      charset = declared;  // (UTF-16 declared in ASCII bytes is not so)
  }
  return charset;
}

const unsigned char* XmlTextTokenizer::text_run(const unsigned char* p, const unsigned char* end,
                                                bool cdata, TextSink& sink) {
  const bool* stop = (cdata ? kCdataStops : kTextStops).stop;
  while (p < end) {
    const unsigned char* start = p;
    while (p < end && !stop[*p]) ++p;
    if (p != start) sink.text(start, static_cast<std::size_t>(p - start));
    if (p == end) break;
    const unsigned char c = *p;
    // '\f' is a stop byte but not is_space, so it is checked here on its own.
    if (is_space(c) || c == '\f') {
      sink.space();
      ++p;
    } else if (c == 0xC2) {
      // U+00A0 (C2 A0) folds like white space; any other character with lead byte 0xC2 is copied
      // whole.
      if (p + 1 < end && p[1] == 0xA0) {
        sink.space();
        p += 2;
      } else {
        const std::size_t n = p + 1 < end ? 2 : 1;
        sink.text(p, n);
        p += n;
      }
    } else if (c == 0) {
      sink.character(0xFFFD);  // no character of XML
      ++p;
    } else {
      // The caller reads the stop byte and decides what it starts.
      break;  // '<' or '&', or ']'
    }
  }
  return p;
}

// Writes the reference text read so far. feed() has not consumed the byte that stopped it, so that
// byte is read again as text.
void XmlTextTokenizer::unresolved(TextSink& sink) {
  emit_ascii("&", sink);
  sink.text(ref_, ref_length_);
  ref_length_ = 0;
  state_ = kText;
}

void XmlTextTokenizer::resolve(TextSink& sink) {
  static const struct {
    const char* name;
    char value;
  } kNames[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  const unsigned char* r = ref_;
  const std::size_t n = ref_length_;
  // Only a lowercase 'x' marks hex, so "&#X41;" fails the digit test and is written as it stands.
  if (n >= 2 && r[0] == '#') {
    const bool hex = r[1] == 'x';
    std::uint32_t value = 0;
    std::size_t i = hex ? 2 : 1;
    // "&#x;" holds no digits and so is written as it stands.
    bool digits = i < n;
    // Once the value passes 0x10FFFF it stops growing, so a long digit string cannot overflow 32
    // bits and still ends out of range.
    for (; i < n && digits; ++i) {
      const unsigned char c = r[i];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') d = (c | 0x20) - 'a' + 10;
      if (d < 0) digits = false;
      else if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
    }
    if (digits) {
      // "&#0;", "&#xD800;" and "&#x110000;" each become U+FFFD.
      const bool bad = value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF);
      sink.character(bad ? 0xFFFD : static_cast<char32_t>(value));
      ref_length_ = 0;
      state_ = kText;
      return;
    }
  } else {
    // The match is case-sensitive: "&AMP;" is written as it stands.
    for (const auto& name : kNames) {
      if (std::strlen(name.name) == n && std::memcmp(r, name.name, n) == 0) {
        sink.character(static_cast<unsigned char>(name.value));
        ref_length_ = 0;
        state_ = kText;
        return;
      }
    }
  }
  // Any other reference (an entity of the document type) as written.
  unresolved(sink);
  // feed() has already consumed the ';', so it is written back here.
  emit_ascii(";", sink);
}

void XmlTextTokenizer::feed(const unsigned char* p, std::size_t length, TextSink& sink) {
  const unsigned char* const end = p + length;
  // A case either moves p past what it has read or leaves it in place, so the next state reads the
  // same byte again.
  while (p < end) {
    const unsigned char c = *p;
    switch (state_) {
      case kText:
        p = text_run(p, end, false, sink);
        if (p == end) break;
        // text_run in plain-text mode stops only at '<' or '&' before `end`.
        state_ = *p == '<' ? kLt : kRef;
        // The reference buffer is emptied here, before its first byte arrives.
        ref_length_ = 0;
        ++p;
        break;

      case kLt:
        if (c == '!') {
          state_ = kBang;
          ++p;
        } else if (c == '?') {
          matched_ = 0;
          state_ = kPi;
          ++p;
        } else if (c == '/' || c >= 0x80 || is_letter(c) || c == '_' || c == ':') {
          // A tag: it ends a line, as does its end.
          sink.end_line();
          state_ = kTag;
        } else {
          // A '<' that starts no markup, as in "a < b", is text; the byte after it is read again
          // in kText.
          emit_ascii("<", sink);  // not markup
          state_ = kText;
        }
        break;

      case kTag:
        while (p < end && *p != '>' && *p != '"' && *p != '\'') ++p;
        if (p == end) break;
        if (*p == '>') {
          sink.end_line();
          state_ = kText;
        } else {
          quote_ = *p;
          state_ = kTagQuote;
        }
        ++p;
        break;

      case kTagQuote:
      case kDeclQuote: {
        const unsigned char* after = past(p, end, quote_);
        // If the closing quote is the chunk's last byte, past returns `end`, and after[-1] shows
        // that the value did close.
        if (after != end || (after > p && after[-1] == quote_))
          state_ = state_ == kTagQuote ? kTag : kDecl;
        p = after;
        break;
      }

      case kBang:
        if (c == '-') {
          state_ = kBangDash;
          ++p;
        } else if (c == '[') {
          // The '[' has already been read; it is byte 0 of kCdataOpening, so matching resumes at
          // 'C'.
          matched_ = 1;
          state_ = kCdataOpen;
          ++p;
        } else {
          depth_ = 0;
          // The byte is not consumed, so kDecl reads it and can see a quote, a bracket or '>'.
          state_ = kDecl;
        }
        break;

      case kBangDash:
        if (c == '-') {
          matched_ = 0;
          state_ = kComment;
          ++p;
        } else {
          depth_ = 0;
          state_ = kDecl;
        }
        break;

      case kCdataOpen:
        if (c == static_cast<unsigned char>(kCdataOpening[matched_])) {
          ++p;
          if (++matched_ == sizeof kCdataOpening - 1) state_ = kCdata;
        } else {
          // Something like "<![INCLUDE[" is read as a declaration; the '[' already read counts as
          // one open bracket.
          depth_ = 1;  // "<![" opened a bracket
          state_ = kDecl;
        }
        break;

      // A comment up to "-->"; matched_ counts the dashes before it.
      case kComment:
        if (matched_ == 0) {
          p = past(p, end, '-');
          // p > its start here, so p[-1] is the byte found, or the chunk's last byte when there is
          // no '-'.
          if (p[-1] == '-') matched_ = 1;
        } else if (c == '-') {
          matched_ = 2;
          ++p;
        } else {
          // A third dash keeps matched_ at 2, so "--->" also ends the comment.
          if (c == '>' && matched_ == 2) state_ = kText;
          matched_ = 0;
          ++p;
        }
        break;

      case kCdata:
        p = text_run(p, end, true, sink);
        if (p == end) break;
        // The ']' that stopped the run is held back until it is known whether "]]>" follows.
        matched_ = 1;
        state_ = kCdataEnd;
        ++p;
        break;

      case kCdataEnd:
        if (c == ']') {
          // In "]]]>" the first ']' is text and the last two close the section.
          if (matched_ == 2) emit_ascii("]", sink);
          matched_ = 2;
          ++p;
        } else if (c == '>' && matched_ == 2) {
          state_ = kText;
          ++p;
        } else {
          // The held-back brackets were text; the current byte is read again in kCdata.
          emit_ascii(matched_ == 2 ? "]]" : "]", sink);
          state_ = kCdata;
        }
        break;

      // A document type declaration (or other "<!"), its internal subset
      // in brackets, up to its '>'.
      case kDecl:
        if (c == '"' || c == '\'') {
          quote_ = c;
          state_ = kDeclQuote;
        } else if (c == '[') {
          ++depth_;
        } else if (c == ']') {
          // A stray ']' never drives the depth below zero, so a later '>' can still end the
          // declaration.
          if (depth_ > 0) --depth_;
        } else if (c == '>' && depth_ == 0) {
          state_ = kText;
        }
        ++p;
        break;

      case kPi:
        if (c == '?') {
          matched_ = 1;
        } else {
          if (c == '>' && matched_ == 1) state_ = kText;
          matched_ = 0;
        }
        ++p;
        break;

      case kRef:
        if (c == ';') {
          ++p;
          resolve(sink);
        } else if (ref_length_ < kRefRoom &&
                   (is_letter(c) || (c >= '0' && c <= '9') || c == '#' || c == '_' ||
                    c == '-' || c == '.' || c == ':')) {
          ref_[ref_length_++] = c;
          ++p;
        } else {
          // A name longer than kRefRoom, or one ending without ';', is also written as it stands.
          unresolved(sink);  // the byte is read again as text
        }
        break;
    }
  }
}

// Without this call, anything held for the next chunk is never written.
void XmlTextTokenizer::finish(TextSink& sink) {
  switch (state_) {
    case kLt:
      emit_ascii("<", sink);
      break;
    case kRef:
      unresolved(sink);
      break;
    case kCdataEnd:
      emit_ascii(matched_ == 2 ? "]]" : "]", sink);
      break;
    default:
      break;  // an unfinished tag, comment or declaration is dropped
  }
  // Whatever state the input ended in, the tokenizer goes back to the text state.
  state_ = kText;
  sink.finish();
}
