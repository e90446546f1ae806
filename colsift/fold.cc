#include "colsift/fold.h"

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
  const unsigned char upper = fold(needle[0]);
  if (upper < 'A' || upper > 'Z') {
    // A first byte without a second form: memchr finds the candidates.
    for (std::size_t i = from; i < end; ++i) {
      const void* p = std::memchr(data + i, needle[0], end - i);
      if (p == nullptr) break;
      i = static_cast<std::size_t>(static_cast<const char*>(p) - data);
      if (equal_folded(data + i + 1, rest, rest_size)) return i;
    }
    return std::string_view::npos;
  }
  // A letter: its two forms differ only in bit 0x20, so a byte with that
  // bit set equals the lower-case form exactly when it is either. Eight
  // bytes are tested at once; a word that holds a candidate is looked at
  // byte by byte.
  const unsigned char lower = static_cast<unsigned char>(upper | 0x20);
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const std::uint64_t pattern = kOnes * lower;
  std::size_t i = from;
  while (end - i >= 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    const std::uint64_t x = (word | (kOnes * 0x20)) ^ pattern;
    if (((x - kOnes) & ~x & kHighs) != 0) {
      for (std::size_t k = i; k < i + 8; ++k) {
        if ((static_cast<unsigned char>(data[k]) | 0x20) == lower &&
            equal_folded(data + k + 1, rest, rest_size))
          return k;
      }
    }
    i += 8;
  }
  for (; i < end; ++i) {
    if ((static_cast<unsigned char>(data[i]) | 0x20) == lower &&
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
