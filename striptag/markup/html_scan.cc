/*
 * Holds the byte-at-a-time form of the plain-byte test and the 64-position stop and '>' masks
 * built from it. The vector scans in html_scan.h fall back to these loops near the block end, and
 * the tests treat them as the yardstick. It also holds the run-time AVX2 check used to choose the
 * wider masks.
 */
#include "striptag/markup/html_scan.h"

bool is_stop_byte(const unsigned char* block, std::size_t pos, std::size_t length) {
  const unsigned char c = block[pos];
  if (c < 0x20 || c > 0x7E || c == '&' || c == '<') return true;
  const bool next_same = pos + 1 < length && block[pos + 1] == c;
  // A dot stops when a dot follows one or two bytes later: in "a. .b" the first '.' stops because
  // of the '.' two bytes ahead.
  if (c == '.' && (next_same || (pos + 2 < length && block[pos + 2] == '.'))) return true;
  if (!next_same) return false;
  // Two blanks, or the start of five equal bytes.
  return c == ' ' ||
         (pos + 4 < length && block[pos + 2] == c && block[pos + 3] == c && block[pos + 4] == c);
}

std::size_t plain_span_end_portable(const unsigned char* block, std::size_t from,
                                    std::size_t limit, std::size_t length) {
  std::size_t e = from;
  while (e < limit && !is_stop_byte(block, e, length)) ++e;
  return e;
}

std::uint64_t stop_mask_portable(const unsigned char* block, std::size_t base,
                                 std::size_t length) {
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < 64; ++k) {
    // Positions at or past the block end count as stops, so a scan that walks the mask halts at
    // `length`.
    if (base + k >= length || is_stop_byte(block, base + k, length))
      mask |= std::uint64_t{1} << k;
  }
  return mask;
}

std::uint64_t close_mask_portable(const unsigned char* block, std::size_t base,
                                  std::size_t length) {
  std::uint64_t mask = 0;
  for (std::size_t k = 0; k < 64 && base + k < length; ++k) {
    if (block[base + k] == '>') mask |= std::uint64_t{1} << k;
  }
  return mask;
}

#if defined(STRIPTAG_HTML_SCAN_AVX2)
bool has_avx2() {
  // (Also before the constructors of other files have run.)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}
#endif
