#include "sift/fold.h"

#include <cstdint>
#include <cstring>

unsigned char fold_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

namespace {

inline unsigned char fold(char c) { return fold_upper(static_cast<unsigned char>(c)); }

bool equal_folded(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

std::size_t find_folded(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
  if (needle.empty()) return from;
  const char* const data = text.data();
  const char* const rest = needle.data() + 1;
  const std::size_t rest_size = needle.size() - 1;
  const std::size_t end = text.size() - needle.size() + 1;  // one past the last start
  // A byte c matches a needle byte when (c | mask) == value: for a letter
  // the mask is bit 0x20, the only bit in which its two forms differ, and
  // the value its lower-case form; any other byte is compared as it is.
  // The first two bytes of the needle are tested at eight starts at once;
  // the rare word that holds a candidate is looked at byte by byte.
  const auto mask_of = [](char c) -> unsigned char {
    const unsigned char u = fold(c);
    return (u >= 'A' && u <= 'Z') ? 0x20 : 0x00;
  };
  const unsigned char mask0 = mask_of(needle[0]);
  const unsigned char value0 = static_cast<unsigned char>(fold(needle[0]) | mask0);
  std::size_t i = from;
  if (needle.size() >= 2) {
    const unsigned char mask1 = mask_of(needle[1]);
    const unsigned char value1 = static_cast<unsigned char>(fold(needle[1]) | mask1);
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
      const std::uint64_t both = zero_bytes((first | kOnes * mask0) ^ kOnes * value0) &
                                 zero_bytes((second | kOnes * mask1) ^ kOnes * value1);
      if (both != 0) {
        for (std::size_t k = i; k < i + 8; ++k) {
          if ((static_cast<unsigned char>(data[k]) | mask0) == value0 &&
              (static_cast<unsigned char>(data[k + 1]) | mask1) == value1 &&
              equal_folded(data + k + 2, needle.data() + 2, needle.size() - 2))
            return k;
        }
      }
      i += 8;
    }
  }
  for (; i < end; ++i) {
    if ((static_cast<unsigned char>(data[i]) | mask0) == value0 &&
        equal_folded(data + i + 1, rest, rest_size))
      return i;
  }
  return std::string_view::npos;
}

std::size_t find_exact(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size()) return std::string_view::npos;
  return text.find(needle, from);
}

bool begins_folded(std::string_view text, std::string_view prefix) {
  return prefix.size() <= text.size() && equal_folded(text.data(), prefix.data(), prefix.size());
}
