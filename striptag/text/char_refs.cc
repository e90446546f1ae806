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

// The range of the table whose names begin with each byte: where every
// reference starts, so that the first byte is not looked for in the whole
// table.
struct FirstByteRanges {
  std::size_t first[256];
  std::size_t last[256];
};

const FirstByteRanges& first_byte_ranges() {
  static const FirstByteRanges ranges = [] {
    FirstByteRanges r{};
    for (std::size_t i = kNamedReferenceCount; i-- > 0;) {
      const auto b = static_cast<unsigned char>(kNamedReferences[i].name[0]);
      if (r.last[b] == 0) r.last[b] = i + 1;
      r.first[b] = i;
    }
    return r;
  }();
  return ranges;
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

bool ReferenceMatch::add(char c) {
  // Every name in [first_, last_) begins with the length_ characters read,
  // and the one as long as they are, if any, comes first; the rest stand
  // in the order of their next byte.
  const auto byte = static_cast<unsigned char>(c);
  if (length_ == 0) {
    const FirstByteRanges& ranges = first_byte_ranges();
    if (ranges.last[byte] == 0) return false;
    first_ = ranges.first[byte];
    last_ = ranges.last[byte];
    length_ = 1;
    if (kNamedReferences[first_].length == 1) longest_ = &kNamedReferences[first_];
    return true;
  }
  std::size_t from = first_;
  if (from < last_ && kNamedReferences[from].length == length_) ++from;
  const auto next = [this](std::size_t i) {
    return static_cast<unsigned char>(kNamedReferences[i].name[length_]);
  };
  std::size_t low = from, high = last_;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (next(mid) < byte)
      low = mid + 1;
    else
      high = mid;
  }
  if (low == last_ || next(low) != byte) return false;
  const std::size_t begin = low;
  high = last_;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (next(mid) <= byte)
      low = mid + 1;
    else
      high = mid;
  }
  first_ = begin;
  last_ = low;
  ++length_;
  if (kNamedReferences[first_].length == length_) longest_ = &kNamedReferences[first_];
  return true;
}

char32_t numeric_reference(std::uint32_t number) {
  if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) return 0xFFFD;
  if (number >= 0x80 && number < 0xA0) return kWindows1252High[number - 0x80];
  return number;
}
