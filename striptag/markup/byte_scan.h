// Searches of a block for the first of a few byte values, sixteen bytes at
// a time where the vector unit is known (SSE2 on x86), then (and elsewhere)
// one byte at a time.
#ifndef STRIPTAG_BYTE_SCAN_H_
#define STRIPTAG_BYTE_SCAN_H_

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace byte_scan {

/// White space as XML removal sees it: the blank and 0x09 to 0x0D.
inline bool is_white(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

#if defined(__SSE2__)
inline __m128i load16(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline unsigned equal_bits(__m128i v, char c) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}
inline unsigned white_bits(__m128i v) {
  // 0x09 to 0x0D, compared as signed bytes (all of them are positive).
  const __m128i controls = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x08)),
                                         _mm_cmpgt_epi8(_mm_set1_epi8(0x0E), v));
  return equal_bits(v, ' ') | static_cast<unsigned>(_mm_movemask_epi8(controls));
}
inline std::size_t first_bit(unsigned bits) {
  return static_cast<std::size_t>(__builtin_ctz(bits));
}
#endif

/// The first '<', carriage return or line feed in [from, to), or `to`.
inline std::size_t find_tag_or_line_end(const unsigned char* p, std::size_t from, std::size_t to) {
#if defined(__SSE2__)
  for (; from + 16 <= to; from += 16) {
    const __m128i v = load16(p + from);
    const unsigned bits = equal_bits(v, '<') | equal_bits(v, '\r') | equal_bits(v, '\n');
    if (bits != 0) return from + first_bit(bits);
  }
#endif
  while (from < to && p[from] != '<' && p[from] != '\r' && p[from] != '\n') ++from;
  return from;
}

/// The first '>' or white byte in [from, to), or `to`.
inline std::size_t find_close_or_white(const unsigned char* p, std::size_t from, std::size_t to) {
#if defined(__SSE2__)
  for (; from + 16 <= to; from += 16) {
    const __m128i v = load16(p + from);
    const unsigned bits = equal_bits(v, '>') | white_bits(v);
    if (bits != 0) return from + first_bit(bits);
  }
#endif
  while (from < to && p[from] != '>' && !is_white(p[from])) ++from;
  return from;
}

/// The first white byte in [from, to), or `to`.
inline std::size_t find_white(const unsigned char* p, std::size_t from, std::size_t to) {
#if defined(__SSE2__)
  for (; from + 16 <= to; from += 16) {
    const unsigned bits = white_bits(load16(p + from));
    if (bits != 0) return from + first_bit(bits);
  }
#endif
  while (from < to && !is_white(p[from])) ++from;
  return from;
}

}  // namespace byte_scan

#endif  // STRIPTAG_BYTE_SCAN_H_
