// The fast part of HTML removal: finding how far a run of plain text goes,
// many bytes at a time. A plain byte is one the remover copies as it is:
// printable, not '.', '&' or '<', not a blank followed by a blank, and not
// the first of five equal bytes.
#ifndef STRIPTAG_HTML_SCAN_H_
#define STRIPTAG_HTML_SCAN_H_

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// The first position in [from, limit) of `block` (`length` bytes; limit <=
/// length) that is not plain, or `limit`, one byte at a time: the fallback
/// where no vector unit is known, and the yardstick of the tests. The
/// look-ahead of the blank and five-byte rules reaches past `limit` but
/// never past `length`.
std::size_t plain_span_end_portable(const unsigned char* block, std::size_t from,
                                    std::size_t limit, std::size_t length);

/// True when plain_span_end uses the vector unit (SSE2 on x86).
bool plain_span_is_vectorised();

/// The same as plain_span_end_portable, sixteen bytes at a time where the
/// vector unit is there. Inline: it runs once per run of text.
inline std::size_t plain_span_end(const unsigned char* block, std::size_t from,
                                  std::size_t limit, std::size_t length);

#if defined(__SSE2__)

inline std::size_t plain_span_end(const unsigned char* block, std::size_t from,
                                  std::size_t limit, std::size_t length) {
  const __m128i low = _mm_set1_epi8(0x1F);
  const __m128i high = _mm_set1_epi8(0x7F);
  const __m128i dot = _mm_set1_epi8('.');
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i blank = _mm_set1_epi8(' ');
  std::size_t e = from;
  // Sixteen positions at a time while their look-ahead (four bytes past the
  // last) stays inside the block.
  while (e + 16 <= limit && e + 20 <= length) {
    const unsigned char* p = block + e;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i n2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
    const __m128i n3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
    const __m128i n4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
    // Signed compares: bytes from 0x80 on are negative and fail the first.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(v, low), _mm_cmpgt_epi8(high, v));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, dot), _mm_cmpeq_epi8(v, amp)), _mm_cmpeq_epi8(v, lt));
    const __m128i same1 = _mm_cmpeq_epi8(v, n1);
    const __m128i blanks = _mm_and_si128(_mm_cmpeq_epi8(v, blank), same1);
    const __m128i run5 = _mm_and_si128(
        _mm_and_si128(same1, _mm_cmpeq_epi8(v, n2)),
        _mm_and_si128(_mm_cmpeq_epi8(v, n3), _mm_cmpeq_epi8(v, n4)));
    const __m128i stop = _mm_or_si128(_mm_andnot_si128(printable, _mm_set1_epi8(-1)),
                                      _mm_or_si128(special, _mm_or_si128(blanks, run5)));
    const int mask = _mm_movemask_epi8(stop);
    if (mask != 0) return e + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    e += 16;
  }
  return plain_span_end_portable(block, e, limit, length);
}

inline constexpr bool kPlainSpanVectorised = true;

#else

inline std::size_t plain_span_end(const unsigned char* block, std::size_t from,
                                  std::size_t limit, std::size_t length) {
  return plain_span_end_portable(block, from, limit, length);
}

inline constexpr bool kPlainSpanVectorised = false;

#endif

#endif  // STRIPTAG_HTML_SCAN_H_
