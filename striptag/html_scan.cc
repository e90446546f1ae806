#include "striptag/html_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// 1 for the bytes that are plain wherever they stand: printable, not a
// blank, '.', '&' or '<'. A blank is plain unless a blank follows it.
struct PlainTable {
  bool plain[256] = {};
  PlainTable() {
    for (int c = 0x21; c <= 0x7E; ++c) plain[c] = c != '.' && c != '&' && c != '<';
    plain[' '] = true;
  }
};
const PlainTable kPlain;

}  // namespace

std::size_t plain_span_end_portable(const unsigned char* block, std::size_t from,
                                    std::size_t limit, std::size_t length) {
  std::size_t e = from;
  for (; e < limit; ++e) {
    const unsigned char c = block[e];
    if (!kPlain.plain[c]) break;
    if (e + 1 < length && block[e + 1] == c) {
      // Two blanks, or the start of five equal bytes.
      if (c == ' ') break;
      if (e + 4 < length && block[e + 2] == c && block[e + 3] == c && block[e + 4] == c) break;
    }
  }
  return e;
}

#if defined(__SSE2__)

std::size_t plain_span_end(const unsigned char* block, std::size_t from, std::size_t limit,
                           std::size_t length) {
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

bool plain_span_is_vectorised() { return true; }

#else

std::size_t plain_span_end(const unsigned char* block, std::size_t from, std::size_t limit,
                           std::size_t length) {
  return plain_span_end_portable(block, from, limit, length);
}

bool plain_span_is_vectorised() { return false; }

#endif
