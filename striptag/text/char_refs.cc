#include "striptag/text/char_refs.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte-wise comparison of a table name with `length` bytes of `text`, as
// the table is sorted.
int compare_name(const NamedReference& ref, const char* text, std::size_t length) {
  const std::size_t common = std::min<std::size_t>(ref.length, length);
  const int c = std::memcmp(ref.name, text, common);
  if (c != 0) return c;
  if (ref.length == length) return 0;
  return ref.length < length ? -1 : 1;
}

// The first table entry not before the `length` bytes of `text`.
const NamedReference* lower_bound(const char* text, std::size_t length) {
  const NamedReference* first = kNamedReferences;
  std::size_t count = kNamedReferenceCount;
  while (count > 0) {
    const std::size_t half = count / 2;
    if (compare_name(first[half], text, length) < 0) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

}  // namespace

bool begins_reference_name(const char* text, std::size_t length) {
  const NamedReference* at = lower_bound(text, length);
  return at != kNamedReferences + kNamedReferenceCount && at->length >= length &&
         std::memcmp(at->name, text, length) == 0;
}

const NamedReference* longest_reference(const char* text, std::size_t length) {
  for (std::size_t n = std::min(length, kLongestReferenceName); n > 0; --n) {
    const NamedReference* at = lower_bound(text, n);
    if (at != kNamedReferences + kNamedReferenceCount && compare_name(*at, text, n) == 0)
      return at;
  }
  return nullptr;
}

char32_t numeric_reference(std::uint32_t number) {
  if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) return 0xFFFD;
  if (number >= 0x80 && number < 0xA0) return kWindows1252High[number - 0x80];
  return number;
}
