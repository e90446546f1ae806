#include "sift/fold.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t npos = std::string_view::npos;

inline unsigned char fold(char c) { return fold_upper(static_cast<unsigned char>(c)); }

// Most bytes compared are the same byte: only those that differ in bit
// 0x20 alone are folded.
inline bool equal_folded(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y && ((x ^ y) != 0x20 || fold_upper(x) != fold_upper(y))) return false;
  }
  return true;
}

// (The rest of a needle is short: a call to memcmp would cost more.)
template <bool kFold>
inline bool equal_bytes(const char* a, const char* b, std::size_t n) {
  if (kFold) return equal_folded(a, b, n);
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// A byte c matches a needle byte when (c | mask) == value. Folding, the
// mask of a letter is bit 0x20, the only bit in which its two forms differ,
// and the value its lower-case form; any other byte, and every byte of an
// exact search, has the mask 0 and is compared as it is.
struct NeedleByte {
  NeedleByte(char c, bool folding)
      : mask(static_cast<unsigned char>(
            (folding && fold(c) >= 'A' && fold(c) <= 'Z') ? 0x20 : 0x00)),
        value(static_cast<unsigned char>((folding ? fold(c) : static_cast<unsigned char>(c)) |
                                         mask)) {}
  bool matches(char c) const { return (static_cast<unsigned char>(c) | mask) == value; }
  unsigned char mask;
  unsigned char value;
};

#if defined(__SSE2__)
// The starts from `*at` on, 32 at a time, whose first two bytes match;
// each candidate is compared in full. Leaves `*at` at the first start not
// looked at; returns the match, or npos.
template <bool kFold>
std::size_t find_32(const char* data, std::size_t size, std::string_view needle, NeedleByte b0,
                    NeedleByte b1, std::size_t* at) {
  const std::size_t end = size - needle.size() + 1;  // one past the last start
  // (A byte spread by multiplying: _mm_set1_epi8 may go through memory.)
  const auto spread = [](unsigned char byte) {
    return _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>(0x01010101u * byte)), 0);
  };
  const __m128i mask0 = spread(b0.mask);
  const __m128i value0 = spread(b0.value);
  const __m128i mask1 = spread(b1.mask);
  const __m128i value1 = spread(b1.value);
  const auto starts = [&](const char* p) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(first, mask0), value0),
                                       _mm_cmpeq_epi8(_mm_or_si128(second, mask1), value1));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(both));
  };
  // The first match among the starts i to i + 31 whose bit is set.
  const auto first_of = [&](std::size_t i, std::uint32_t bits) {
    for (; bits != 0; bits &= bits - 1) {
      const std::size_t k = i + static_cast<std::size_t>(__builtin_ctz(bits));
      if (equal_bytes<kFold>(data + k + 2, needle.data() + 2, needle.size() - 2)) return k;
    }
    return npos;
  };
  std::size_t i = *at;
  // Starts i to i + 31 lie before `end`, so their second bytes (up to
  // i + 32) lie inside the text.
  for (; end - i >= 32; i += 32) {
    const std::size_t k = first_of(i, starts(data + i) | starts(data + i + 16) << 16);
    if (k != npos) return k;
  }
  // Fewer than 32 starts are left: the last 32 starts of the text are
  // tested once more, those already tested left out, when the text has
  // that many.
  if (i < end && end >= 32) {
    const std::size_t last = end - 32;
    const std::uint32_t tested = (std::uint32_t{1} << (i - last)) - 1;
    *at = end;
    return first_of(last, (starts(data + last) | starts(data + last + 16) << 16) & ~tested);
  }
  *at = i;
  return npos;
}
#endif

template <bool kFold>
std::size_t find_bytes(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size() || needle.size() > text.size() - from) return npos;
  if (needle.empty()) return from;
  const char* const data = text.data();
  const std::size_t end = text.size() - needle.size() + 1;  // one past the last start
  const NeedleByte b0(needle[0], kFold);
  std::size_t i = from;
  if (needle.size() >= 2) {
    // The first two bytes of the needle are tested at many starts at once;
    // the rare start that matches them is compared in full.
    const NeedleByte b1(needle[1], kFold);
#if defined(__SSE2__)
    const std::size_t found = find_32<kFold>(data, text.size(), needle, b0, b1, &i);
    if (found != npos) return found;
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7fu;
    // 0x80 in every byte of x that is zero, and nowhere else.
    const auto zero_bytes = [](std::uint64_t x) { return ~(((x & kLows) + kLows) | x | kLows); };
    // Words of starts i to i + 7 whose second bytes lie inside the text.
    while (end - i >= 8 && text.size() - i >= 9) {
      std::uint64_t first;
      std::uint64_t second;
      std::memcpy(&first, data + i, 8);
      std::memcpy(&second, data + i + 1, 8);
      const std::uint64_t both = zero_bytes((first | kOnes * b0.mask) ^ kOnes * b0.value) &
                                 zero_bytes((second | kOnes * b1.mask) ^ kOnes * b1.value);
      if (both != 0) {
        for (std::size_t k = i; k < i + 8; ++k) {
          if (b0.matches(data[k]) && b1.matches(data[k + 1]) &&
              equal_bytes<kFold>(data + k + 2, needle.data() + 2, needle.size() - 2))
            return k;
        }
      }
      i += 8;
    }
  }
  for (; i < end; ++i) {
    if (b0.matches(data[i]) &&
        equal_bytes<kFold>(data + i + 1, needle.data() + 1, needle.size() - 1))
      return i;
  }
  return npos;
}

}  // namespace

std::size_t find_folded(std::string_view text, std::string_view needle, std::size_t from) {
  return find_bytes<true>(text, needle, from);
}

std::size_t find_exact(std::string_view text, std::string_view needle, std::size_t from) {
  return find_bytes<false>(text, needle, from);
}

bool begins_folded(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() && equal_folded(text.data(), prefix.data(), prefix.size());
}
