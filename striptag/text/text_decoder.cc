#include "striptag/text/text_decoder.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "striptag/text/char_refs.h"

namespace {

// The characters put() writes, until they are handed over; one area per
// thread (the decoders of a thread never decode at once).
thread_local unsigned char thread_scratch[TextDecoder::kScratch];

// The bytes of the UTF-8 character at `p` (`left` bytes being there): its
// length when it is whole and valid, 0 when it is a valid beginning cut
// off by the end, -n when it is not valid, n being the bytes of its
// longest valid beginning (at least 1: the "maximal subpart" that stands
// for one U+FFFD; the byte after it begins the next character).
int utf8_sequence(const unsigned char* p, std::size_t left) {
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  int need;
  unsigned char low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    need = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 3;
    if (b == 0xE0) low = 0xA0;         // no overlong forms
    else if (b == 0xED) high = 0x9F;   // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 4;
    if (b == 0xF0) low = 0x90;
    else if (b == 0xF4) high = 0x8F;   // nothing past U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i < need; ++i) {
    if (static_cast<std::size_t>(i) >= left) return 0;
    if (p[i] < low || p[i] > high) return -i;
    low = 0x80;
    high = 0xBF;
  }
  return need;
}

// The length of the longest beginning of `p` made of whole, valid UTF-8
// characters.
std::size_t valid_utf8_prefix(const unsigned char* p, std::size_t length) {
  std::size_t i = 0;
  while (i < length) {
    // ASCII, 32 bytes at a time where the vector unit is known, then
    // eight.
#if defined(__SSE2__)
    while (i + 32 <= length) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
      if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0) break;
      i += 32;
    }
#endif
    while (i + 8 <= length) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    if (i >= length) break;
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const int n = utf8_sequence(p + i, length - i);
    if (n <= 0) break;
    i += static_cast<std::size_t>(n);
  }
  return i;
}

}  // namespace

void TextDecoder::start(const TextCharset& charset) {
  encoding_ = charset.encoding;
  carry_length_ = 0;
  scratch_length_ = 0;
  stray_ = false;
  WebEncoding other = WebEncoding::kUtf8;
  if (encoding_ == TextEncoding::kUtf16Le) other = WebEncoding::kUtf16Le;
  else if (encoding_ == TextEncoding::kUtf16Be) other = WebEncoding::kUtf16Be;
  else if (encoding_ == TextEncoding::kLegacy && charset.legacy_name != nullptr)
    web_encoding_named(charset.legacy_name, &other);
  // UTF-8 and windows-1252 are read here; a name not known, as an
  // undeclared page.
  const bool needs_other = encoding_ == TextEncoding::kUtf16Le ||
                           encoding_ == TextEncoding::kUtf16Be ||
                           encoding_ == TextEncoding::kLegacy;
  if (!other_.start(other) && needs_other) encoding_ = TextEncoding::kUndeclared;
}

void TextDecoder::put(char32_t c, Utf8Receiver& to) {
  if (scratch_length_ + 4 > kScratch) flush(to);
  scratch_length_ += put_utf8(c, thread_scratch + scratch_length_);
}

void TextDecoder::flush(Utf8Receiver& to) {
  if (scratch_length_ != 0) to.receive(thread_scratch, scratch_length_);
  scratch_length_ = 0;
}

void TextDecoder::decode(const unsigned char* in, std::size_t length, Utf8Receiver& to) {
  if (carry_length_ != 0) {
    // The waiting character with the first bytes of this block.
    unsigned char joined[2 * kCarry];
    const std::size_t add = length < kCarry ? length : kCarry;
    std::memcpy(joined, carry_, carry_length_);
    std::memcpy(joined + carry_length_, in, add);
    const std::size_t total = carry_length_ + add;
    const std::size_t used = decode_piece(joined, total, to);
    if (used < carry_length_) {
      // Still cut off: this block was too short to end it.
      carry_length_ = total - used;
      std::memmove(carry_, joined + used, carry_length_);
      return;
    }
    in += used - carry_length_;
    length -= used - carry_length_;
    carry_length_ = 0;
  }
  const std::size_t used = decode_piece(in, length, to);
  carry_length_ = length - used;
  std::memcpy(carry_, in + used, carry_length_);
}

std::size_t TextDecoder::decode_piece(const unsigned char* in, std::size_t length,
                                      Utf8Receiver& to) {
  std::size_t used = 0;
  switch (encoding_) {
    case TextEncoding::kUndeclared:
    case TextEncoding::kUtf8:
      used = decode_utf8(in, length, to);
      break;
    case TextEncoding::kWindows1252:
      used = decode_1252(in, length, to);
      break;
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be:
    case TextEncoding::kLegacy:
      used = decode_other(in, length, to);
      break;
  }
  flush(to);
  return used;
}

std::size_t TextDecoder::decode_utf8(const unsigned char* in, std::size_t length,
                                     Utf8Receiver& to) {
  std::size_t at = 0;
  for (;;) {
    const std::size_t valid = valid_utf8_prefix(in + at, length - at);
    if (valid != 0) {
      flush(to);
      to.receive(in + at, valid);
      at += valid;
    }
    if (at == length) return at;
    // A character cut off by the end waits. Declared UTF-8 gives U+FFFD
    // for each maximal subpart that is no character; in an undeclared page
    // a byte that begins no valid character is read as windows-1252.
    const int n = utf8_sequence(in + at, length - at);
    if (n == 0) return at;
    if (encoding_ == TextEncoding::kUtf8) {
      put(0xFFFD, to);
      at += static_cast<std::size_t>(-n);
    } else {
      stray_ = true;
      put(windows1252(in[at]), to);
      ++at;
    }
  }
}

std::size_t TextDecoder::decode_1252(const unsigned char* in, std::size_t length,
                                     Utf8Receiver& to) {
  std::size_t at = 0;
  while (at < length) {
    std::size_t ascii = at;
    while (ascii < length && in[ascii] < 0x80) ++ascii;
    if (ascii != at) {
      flush(to);
      to.receive(in + at, ascii - at);
      at = ascii;
    }
    while (at < length && in[at] >= 0x80) put(windows1252(in[at++]), to);
  }
  return at;
}

std::size_t TextDecoder::decode_other(const unsigned char* in, std::size_t length,
                                      Utf8Receiver& to) {
  flush(to);
  std::size_t at = 0;
  while (at < length) {
    std::size_t used = 0;
    const std::size_t n = other_.decode(in + at, length - at, thread_scratch, kScratch, &used);
    if (n != 0) to.receive(thread_scratch, n);
    // The decoder takes something of every piece given room; should it
    // not, the rest goes rather than overflow the carry.
    at = used != 0 ? at + used : length;
  }
  return at;
}

void TextDecoder::finish(Utf8Receiver& to) {
  if (carry_length_ != 0) {
    if (encoding_ == TextEncoding::kUndeclared) {
      stray_ = true;
      for (std::size_t i = 0; i < carry_length_; ++i) put(windows1252(carry_[i]), to);
    } else {
      put(0xFFFD, to);
    }
  }
  carry_length_ = 0;
  flush(to);
  if (encoding_ != TextEncoding::kUtf8 && encoding_ != TextEncoding::kWindows1252) {
    const std::size_t n = other_.finish(thread_scratch);
    if (n != 0) to.receive(thread_scratch, n);
  }
}
