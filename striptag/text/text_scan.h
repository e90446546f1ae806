// The runs of plain text of the readable-text conversion, found 32 bytes at
// a time where the vector unit is known (SSE2 on x86), one byte at a time
// elsewhere and at the end of a piece. A run is what the tokenizer copies
// in one go: bytes that need no attention, with single blanks between
// them.
#ifndef STRIPTAG_TEXT_SCAN_H_
#define STRIPTAG_TEXT_SCAN_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text_scan {

/// The bytes that end a run of plain text: white space (blank, tab, line
/// feed, form feed, carriage return), NUL, 0xC2 (the first byte of U+00A0
/// and of the other characters from U+0080 to U+00BF), and up to two more
/// that the state chooses ('<' and '&' in markup, '<' in raw text, ']' in
/// a CDATA section).
struct Stops {
  bool stop[256];
  // The chosen bytes, NUL where there are fewer than two (NUL stops
  // anyway).
  unsigned char extra[2];
};

constexpr Stops make_stops(unsigned char extra1, unsigned char extra2) {
  Stops s{};
  s.stop[static_cast<unsigned char>(' ')] = true;
  s.stop[static_cast<unsigned char>('\t')] = true;
  s.stop[static_cast<unsigned char>('\n')] = true;
  s.stop[static_cast<unsigned char>('\f')] = true;
  s.stop[static_cast<unsigned char>('\r')] = true;
  s.stop[0] = true;
  s.stop[0xC2] = true;
  s.stop[extra1] = true;
  s.stop[extra2] = true;
  s.extra[0] = extra1;
  s.extra[1] = extra2;
  return s;
}

/// The stops of the state whose chosen bytes are kExtra1 and kExtra2.
template <unsigned char kExtra1, unsigned char kExtra2>
constexpr Stops kStopsOf = make_stops(kExtra1, kExtra2);

/// The end of the run that starts at `start` (before `end`), one byte at a
/// time from `p` (start <= p <= end, every byte in [start, p) in the run):
/// the first byte that stops, unless it is a blank after the run's first
/// byte that a byte that does not stop follows.
inline const unsigned char* run_end_portable(const unsigned char* start, const unsigned char* p,
                                             const unsigned char* end, const Stops& stops) {
  const bool* stop = stops.stop;
  while (p < end) {
    if (!stop[*p]) {
      ++p;
    } else if (*p == ' ' && p != start && p + 1 < end && !stop[p[1]]) {
      p += 2;
    } else {
      break;
    }
  }
  return p;
}

#if defined(__SSE2__)

namespace detail {

// Bit k set when byte k of the sixteen at `p` stops a run; the blanks
// among them in *blanks.
inline unsigned stop_bits16(const unsigned char* p, __m128i extra1, __m128i extra2,
                            unsigned* blanks) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
  // Tab, line feed, form feed and carriage return: 0x09 to 0x0D but 0x0B
  // (compared as signed bytes: those from 0x80 are negative).
  const __m128i controls = _mm_andnot_si128(
      _mm_cmpeq_epi8(v, _mm_set1_epi8(0x0B)),
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x08)),
                    _mm_cmpgt_epi8(_mm_set1_epi8(0x0E), v)));
  const __m128i others = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                   _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xC2)))),
      _mm_or_si128(_mm_cmpeq_epi8(v, extra1), _mm_cmpeq_epi8(v, extra2)));
  *blanks = static_cast<unsigned>(_mm_movemask_epi8(blank));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(blank, controls), others)));
}

}  // namespace detail

/// The end of the run that starts at `start`, as run_end_portable finds it
/// from `start` with kStopsOf<kExtra1, kExtra2>: 32 positions at a time
/// while the byte after them (which decides a blank's) is inside, the rest
/// one at a time.
template <unsigned char kExtra1, unsigned char kExtra2>
inline const unsigned char* run_end(const unsigned char* start, const unsigned char* end) {
  const Stops& stops = kStopsOf<kExtra1, kExtra2>;
  const __m128i extra1 = _mm_set1_epi8(static_cast<char>(kExtra1));
  const __m128i extra2 = _mm_set1_epi8(static_cast<char>(kExtra2));
  const unsigned char* p = start;
  while (end - p > 32) {
    unsigned low_blanks = 0, high_blanks = 0;
    const std::uint32_t low = detail::stop_bits16(p, extra1, extra2, &low_blanks);
    const std::uint32_t high = detail::stop_bits16(p + 16, extra1, extra2, &high_blanks);
    const std::uint32_t stopping = low | high << 16;
    const std::uint32_t blanks = low_blanks | high_blanks << 16;
    // Bit k set when byte k + 1 stops.
    const std::uint32_t next_stops =
        stopping >> 1 | static_cast<std::uint32_t>(stops.stop[p[32]]) << 31;
    std::uint32_t ends = stopping & ~(blanks & ~next_stops);
    if (p == start) ends |= blanks & 1u;  // a blank cannot begin a run
    if (ends != 0) return p + __builtin_ctz(ends);
    p += 32;
  }
  return run_end_portable(start, p, end, stops);
}

#else

template <unsigned char kExtra1, unsigned char kExtra2>
inline const unsigned char* run_end(const unsigned char* start, const unsigned char* end) {
  return run_end_portable(start, start, end, kStopsOf<kExtra1, kExtra2>);
}

#endif

}  // namespace text_scan

#endif  // STRIPTAG_TEXT_SCAN_H_
