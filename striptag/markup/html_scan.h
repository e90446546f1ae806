// The fast part of HTML removal: finding the bytes that need attention,
// many bytes at a time. A plain byte is one the remover copies as it is:
// printable, not '&' or '<', not a '.' with another '.' one or two bytes
// later, not a blank followed by a blank, and not the first of five equal
// bytes. Every look-ahead stays inside the block.
#ifndef STRIPTAG_HTML_SCAN_H_
#define STRIPTAG_HTML_SCAN_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// True when block[pos] (pos < length) is not plain; one byte at a time.
bool is_stop_byte(const unsigned char* block, std::size_t pos, std::size_t length);

/// The first position in [from, limit) of `block` (`length` bytes; limit <=
/// length) that is not plain, or `limit`, one byte at a time: the fallback
/// where no vector unit is known, and the yardstick of the tests. The
/// look-ahead reaches past `limit` but never past `length`.
std::size_t plain_span_end_portable(const unsigned char* block, std::size_t from,
                                    std::size_t limit, std::size_t length);

/// Bit k set when block[base + k] is not plain or lies at or past `length`,
/// one byte at a time.
std::uint64_t stop_mask_portable(const unsigned char* block, std::size_t base,
                                 std::size_t length);

/// Bit k set when block[base + k] is a '>' (before `length`), one byte at a
/// time: where tags close.
std::uint64_t close_mask_portable(const unsigned char* block, std::size_t base,
                                  std::size_t length);

#if defined(__SSE2__)

namespace html_scan_detail {

// The stop bits of the sixteen bytes at p; p[0] to p[19] are inside the
// block.
inline unsigned stop_bits16(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i n1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i n2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2));
  const __m128i n3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3));
  const __m128i n4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4));
  const __m128i dot = _mm_set1_epi8('.');
  // 0x20 to 0x7E are the bytes that, one added, stay above 0x20 as signed
  // bytes: 0x7F and up turn negative, below 0x20 stay below 0x21.
  const __m128i printable =
      _mm_cmpgt_epi8(_mm_add_epi8(v, _mm_set1_epi8(1)), _mm_set1_epi8(0x20));
  const __m128i special =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
  const __m128i dots = _mm_and_si128(
      _mm_cmpeq_epi8(v, dot), _mm_or_si128(_mm_cmpeq_epi8(n1, dot), _mm_cmpeq_epi8(n2, dot)));
  const __m128i same1 = _mm_cmpeq_epi8(v, n1);
  const __m128i blanks = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), same1);
  const __m128i run5 = _mm_and_si128(_mm_and_si128(same1, _mm_cmpeq_epi8(v, n2)),
                                     _mm_and_si128(_mm_cmpeq_epi8(v, n3), _mm_cmpeq_epi8(v, n4)));
  const __m128i stop =
      _mm_or_si128(_mm_andnot_si128(printable, _mm_set1_epi8(-1)),
                   _mm_or_si128(_mm_or_si128(special, dots), _mm_or_si128(blanks, run5)));
  return static_cast<unsigned>(_mm_movemask_epi8(stop));
}

}  // namespace html_scan_detail

/// The same as plain_span_end_portable, sixteen bytes at a time. Inline: it
/// runs once per run of text.
inline std::size_t plain_span_end(const unsigned char* block, std::size_t from,
                                  std::size_t limit, std::size_t length) {
  std::size_t e = from;
  // Sixteen positions at a time while their look-ahead (four bytes past the
  // last) stays inside the block.
  while (e + 16 <= limit && e + 20 <= length) {
    const unsigned mask = html_scan_detail::stop_bits16(block + e);
    if (mask != 0) return e + static_cast<std::size_t>(__builtin_ctz(mask));
    e += 16;
  }
  return plain_span_end_portable(block, e, limit, length);
}

/// The same as close_mask_portable, sixteen bytes at a time.
inline std::uint64_t close_mask(const unsigned char* block, std::size_t base, std::size_t length) {
  if (base + 64 > length) return close_mask_portable(block, base, length);
  const __m128i close = _mm_set1_epi8('>');
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + base + 16 * k));
    mask |= static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, close))))
            << (16 * k);
  }
  return mask;
}

/// The same as stop_mask_portable, sixteen bytes at a time.
inline std::uint64_t stop_mask(const unsigned char* block, std::size_t base, std::size_t length) {
  if (base + 68 > length) return stop_mask_portable(block, base, length);
  const unsigned char* p = block + base;
  return static_cast<std::uint64_t>(html_scan_detail::stop_bits16(p)) |
         static_cast<std::uint64_t>(html_scan_detail::stop_bits16(p + 16)) << 16 |
         static_cast<std::uint64_t>(html_scan_detail::stop_bits16(p + 32)) << 32 |
         static_cast<std::uint64_t>(html_scan_detail::stop_bits16(p + 48)) << 48;
}

#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// The AVX2 stop masks, for processors that have the unit: chosen at run
// time, in functions compiled for it.
#define STRIPTAG_HTML_SCAN_AVX2 1

namespace html_scan_detail {

// The stop bits of the 32 bytes at p; p[0] to p[35] are inside the block.
[[gnu::target("avx2")]] inline unsigned stop_bits32(const unsigned char* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i n1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  const __m256i n2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2));
  const __m256i n3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 3));
  const __m256i n4 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 4));
  const __m256i dot = _mm256_set1_epi8('.');
  // As in stop_bits16.
  const __m256i printable =
      _mm256_cmpgt_epi8(_mm256_add_epi8(v, _mm256_set1_epi8(1)), _mm256_set1_epi8(0x20));
  const __m256i special = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('&')),
                                          _mm256_cmpeq_epi8(v, _mm256_set1_epi8('<')));
  const __m256i dots =
      _mm256_and_si256(_mm256_cmpeq_epi8(v, dot),
                       _mm256_or_si256(_mm256_cmpeq_epi8(n1, dot), _mm256_cmpeq_epi8(n2, dot)));
  const __m256i same1 = _mm256_cmpeq_epi8(v, n1);
  const __m256i blanks = _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')), same1);
  const __m256i run5 =
      _mm256_and_si256(_mm256_and_si256(same1, _mm256_cmpeq_epi8(v, n2)),
                       _mm256_and_si256(_mm256_cmpeq_epi8(v, n3), _mm256_cmpeq_epi8(v, n4)));
  const __m256i stop =
      _mm256_or_si256(_mm256_andnot_si256(printable, _mm256_set1_epi8(-1)),
                      _mm256_or_si256(_mm256_or_si256(special, dots), _mm256_or_si256(blanks, run5)));
  return static_cast<unsigned>(_mm256_movemask_epi8(stop));
}

}  // namespace html_scan_detail

/// The same as stop_mask_portable, 32 bytes at a time. Only where
/// has_avx2() said true.
[[gnu::target("avx2")]] inline std::uint64_t stop_mask_avx2(const unsigned char* block,
                                                            std::size_t base, std::size_t length) {
  if (base + 68 > length) return stop_mask_portable(block, base, length);
  const unsigned char* p = block + base;
  return static_cast<std::uint64_t>(html_scan_detail::stop_bits32(p)) |
         static_cast<std::uint64_t>(html_scan_detail::stop_bits32(p + 32)) << 32;
}

/// The same as close_mask_portable, 32 bytes at a time. Only where
/// has_avx2() said true.
[[gnu::target("avx2")]] inline std::uint64_t close_mask_avx2(const unsigned char* block,
                                                             std::size_t base, std::size_t length) {
  if (base + 64 > length) return close_mask_portable(block, base, length);
  const __m256i close = _mm256_set1_epi8('>');
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + base));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + base + 32));
  return static_cast<std::uint64_t>(
             static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, close)))) |
         static_cast<std::uint64_t>(
             static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, close))))
             << 32;
}

/// True when the processor (and the system, which must save its registers)
/// has AVX2.
bool has_avx2();

#endif

#if !defined(__SSE2__)

inline std::size_t plain_span_end(const unsigned char* block, std::size_t from,
                                  std::size_t limit, std::size_t length) {
  return plain_span_end_portable(block, from, limit, length);
}

inline std::uint64_t stop_mask(const unsigned char* block, std::size_t base, std::size_t length) {
  return stop_mask_portable(block, base, length);
}

inline std::uint64_t close_mask(const unsigned char* block, std::size_t base, std::size_t length) {
  return close_mask_portable(block, base, length);
}

#endif

#endif  // STRIPTAG_HTML_SCAN_H_
