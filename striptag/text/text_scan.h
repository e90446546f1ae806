// The runs of plain text of the readable-text conversion, found 32 bytes at
// a time where the vector unit is known (SSE2 on x86), one byte at a time
// elsewhere and at the end of a piece. A run is what the tokenizer copies
// in one go: bytes that need no attention, with single blanks between
// them.
#ifndef STRIPTAG_TEXT_SCAN_H_
#define STRIPTAG_TEXT_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace text_scan {

/// The bytes copy_run may write past the run it copies.
inline constexpr std::size_t kCopySlack = 32;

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

// Bit k set when byte k of the sixteen in `v` may stop a run: every byte
// up to the blank (white space and NUL among them, but also the control
// bytes that do not stop, which the caller looks at again), 0xC2 and the
// chosen bytes; the blanks among them in *blanks.
inline unsigned stop_bits16(__m128i v, __m128i extra1, __m128i extra2, unsigned* blanks) {
  const __m128i blank = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
  const __m128i up_to_blank = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v);
  const __m128i others =
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xC2))),
                   _mm_or_si128(_mm_cmpeq_epi8(v, extra1), _mm_cmpeq_epi8(v, extra2)));
  *blanks = static_cast<unsigned>(_mm_movemask_epi8(blank));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(up_to_blank, others)));
}

// The run that starts at `start`, 32 positions at a time while the byte
// after them (which decides a blank's) is inside; with kCopy each 32 bytes
// looked at are also stored at out + (their place - start), so the run's
// bytes are in place when it ends (and up to 32 bytes past them are
// written). Returns where the wide scan stopped: the run's end (*found
// true), or the place from which the rest is looked at one byte at a time.
template <unsigned char kExtra1, unsigned char kExtra2, bool kCopy>
inline const unsigned char* run_end_wide(const unsigned char* start, const unsigned char* end,
                                         unsigned char* out, bool* found) {
  const Stops& stops = kStopsOf<kExtra1, kExtra2>;
  const __m128i extra1 = _mm_set1_epi8(static_cast<char>(kExtra1));
  const __m128i extra2 = _mm_set1_epi8(static_cast<char>(kExtra2));
  const unsigned char* p = start;
  while (end - p > 32) {
    const __m128i low_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    if (kCopy) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (p - start)), low_bytes);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (p - start) + 16), high_bytes);
    }
    unsigned low_blanks = 0, high_blanks = 0;
    const std::uint32_t low = stop_bits16(low_bytes, extra1, extra2, &low_blanks);
    const std::uint32_t high = stop_bits16(high_bytes, extra1, extra2, &high_blanks);
    const std::uint32_t stopping = low | high << 16;
    const std::uint32_t blanks = low_blanks | high_blanks << 16;
    // Bit k set when byte k + 1 may stop.
    const std::uint32_t next_stops =
        stopping >> 1 | static_cast<std::uint32_t>(stops.stop[p[32]]) << 31;
    std::uint32_t ends = stopping & ~(blanks & ~next_stops);
    if (p == start) ends |= blanks & 1u;  // a blank cannot begin a run
    if (ends != 0) {
      // The run ends there unless a control byte that does not stop was
      // taken for one that does (at q, or just after the blank at q): the
      // run then goes on past it.
      const unsigned char* q = p + __builtin_ctz(ends);
      const bool ends_here = *q == ' ' ? q == start || stops.stop[q[1]] : stops.stop[*q];
      if (ends_here) {
        *found = true;
        return q;
      }
      p = *q == ' ' ? q + 2 : q + 1;
      continue;
    }
    p += 32;
  }
  *found = false;
  return p;
}

}  // namespace detail

/// The end of the run that starts at `start`, as run_end_portable finds it
/// from `start` with kStopsOf<kExtra1, kExtra2>: 32 positions at a time
/// while the byte after them (which decides a blank's) is inside, the rest
/// one at a time.
template <unsigned char kExtra1, unsigned char kExtra2>
inline const unsigned char* run_end(const unsigned char* start, const unsigned char* end) {
  bool found = false;
  const unsigned char* p =
      detail::run_end_wide<kExtra1, kExtra2, false>(start, end, nullptr, &found);
  return found ? p : run_end_portable(start, p, end, kStopsOf<kExtra1, kExtra2>);
}

/// The same run, its bytes copied to `out` as they are looked at: out
/// must have room for the run and kCopySlack bytes more (beyond the run's
/// bytes they hold nothing that counts).
template <unsigned char kExtra1, unsigned char kExtra2>
inline const unsigned char* copy_run(const unsigned char* start, const unsigned char* end,
                                     unsigned char* out) {
  bool found = false;
  const unsigned char* p = detail::run_end_wide<kExtra1, kExtra2, true>(start, end, out, &found);
  if (found) return p;
  const unsigned char* stop = run_end_portable(start, p, end, kStopsOf<kExtra1, kExtra2>);
  std::memcpy(out + (p - start), p, static_cast<std::size_t>(stop - p));
  return stop;
}

#else

template <unsigned char kExtra1, unsigned char kExtra2>
inline const unsigned char* run_end(const unsigned char* start, const unsigned char* end) {
  return run_end_portable(start, start, end, kStopsOf<kExtra1, kExtra2>);
}

template <unsigned char kExtra1, unsigned char kExtra2>
inline const unsigned char* copy_run(const unsigned char* start, const unsigned char* end,
                                     unsigned char* out) {
  const unsigned char* stop = run_end_portable(start, start, end, kStopsOf<kExtra1, kExtra2>);
  std::memcpy(out, start, static_cast<std::size_t>(stop - start));
  return stop;
}

#endif

}  // namespace text_scan

#endif  // STRIPTAG_TEXT_SCAN_H_
