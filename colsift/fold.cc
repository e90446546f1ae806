#include "colsift/fold.h"

unsigned char fold_upper(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

namespace {

bool equal_folded(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (fold_upper(static_cast<unsigned char>(a[i])) !=
        fold_upper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::size_t find_folded(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
  if (needle.empty()) return from;
  const unsigned char first = fold_upper(static_cast<unsigned char>(needle[0]));
  const std::size_t last_start = text.size() - needle.size();
  for (std::size_t i = from; i <= last_start; ++i) {
    if (fold_upper(static_cast<unsigned char>(text[i])) == first &&
        equal_folded(text.data() + i + 1, needle.data() + 1, needle.size() - 1))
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
