#include "colsift/record.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/path.h"
#include "sift/fold.h"
#include "sift/sift_io.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The end of the item that starts at `from`: its first ';', or the end of
// the record text.
std::size_t item_end(std::string_view text, std::size_t from) {
  const std::size_t semi = text.find(';', from);
  return semi == npos ? text.size() : semi;
}

// The position of the last byte `c` in the `n` bytes at `p`, or npos. The
// bytes are tested eight at a time, from the end, until a word holds one.
std::size_t find_last(const char* p, std::size_t n, char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
  std::size_t i = n;
  for (; i >= 8; i -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i - 8, 8);
    const std::uint64_t x = word ^ pattern;  // a zero byte where `c` stands
    if (((x - kOnes) & ~x & kHighs) != 0) break;
  }
  while (i > 0) {
    if (p[--i] == c) return i;
  }
  return npos;
}

// Replaces every carriage return of the `n` bytes at `p` by a blank;
// returns how many there were. A record holds several: they are found 16
// bytes at a time where the processor has SSE2, by memchr after that.
std::size_t blank_crs(char* p, std::size_t n) {
  std::size_t crs = 0;
  char* const end = p + n;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    for (; bits != 0; bits &= bits - 1) {
      p[__builtin_ctz(bits)] = ' ';
      ++crs;
    }
  }
#endif
  while (p < end) {
    p = static_cast<char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    if (p == nullptr) break;
    *p++ = ' ';
    ++crs;
  }
  return crs;
}

// Appends the new field of `spec` for the record `text`, whose Metadata
// field starts at `meta`.
template <typename Out>
void append_field(const FieldSpec& spec, bool ignore_case, bool header, std::string_view text,
                  std::size_t meta, Out* out) {
  const std::size_t f = ignore_case ? find_folded(text, spec.text, meta)
                                    : find_exact(text, spec.text, meta);
  if (f == npos) {
    if (header) {
      out->push_back('\t');
      out->append(spec.text.data(), spec.text.size());
      out->append("-Metadata", 9);
    } else {
      out->append(" \t", 2);
    }
    return;
  }
  const std::size_t e = item_end(text, f);
  std::size_t s = f;
  if (spec.label_mode != LabelMode::kKeepLabel) {
    const std::size_t colon = std::string_view(text.data(), e).find(':', f);
    if (colon != npos) {
      s = colon + (spec.label_mode == LabelMode::kAfterColon ? 1 : 2);
      s = std::min(s, e);
    }
  }
  out->push_back('\t');
  out->append(text.data() + s, e - s);

  // Further occurrences join the same field with their labels; each search
  // resumes at the end of the previous item, or one past an empty item's
  // start, so the scan always moves on.
  std::size_t start = f;
  std::size_t end = e;
  for (;;) {
    const std::size_t from = end == start ? start + 1 : end;
    const std::size_t g = find_exact(text, spec.text, from);
    if (g == npos) break;
    start = g;
    end = item_end(text, g);
    out->append("  ", 2);
    out->append(text.data() + g, end - g);
  }
}

}  // namespace

bool looks_like_csv(const std::string& line) {
  for (std::size_t pos = line.size() >= 3 ? line.size() - 3 : 0; pos >= 1; --pos) {
    if (line[pos] == '"' && line[pos - 1] == ',') return true;
  }
  return false;
}

bool has_usable_tab(const std::string& line) {
  for (std::size_t pos = line.size() >= 3 ? line.size() - 3 : 0; pos >= 1; --pos) {
    if (line[pos] == '\t') return true;
  }
  return false;
}

bool name_ignores_case(const std::string& argv0) {
  const std::string name = platform::split_path(platform::full_path(argv0)).name;
  return std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

namespace {

template <typename Out>
std::size_t sift_into(const SiftSettings& settings, std::uint64_t index, char* line,
                      std::size_t size, Out* out) {
  const std::size_t length = (size > 0 && line[size - 1] == '\n') ? size - 1 : size;
  if (settings.cr_only) {
    blank_crs(line, length);
    out->append(line, size);
    return 0;
  }

  const std::size_t tab = find_last(line, length, '\t');
  const std::size_t meta = tab == npos ? 0 : tab;
  // Carriage returns are blanked from the character before the last tab on.
  const std::size_t from = meta == 0 ? 0 : meta - 1;
  const std::size_t crs = blank_crs(line + from, length - from);

  const std::string_view text(line, length);
  out->append(line, meta);
  for (const FieldSpec& spec : settings.fields)
    append_field(spec, settings.ignore_case, index == 0, text, meta, out);
  out->append(line + meta, size - meta);
  return crs;
}

}  // namespace

std::size_t sift_record(const SiftSettings& settings, std::uint64_t index, std::string* line,
                        std::string* out) {
  return sift_into(settings, index, &(*line)[0], line->size(), out);
}

std::size_t sift_record(const SiftSettings& settings, std::uint64_t index, char* line,
                        std::size_t size, BlockWriter* out) {
  return sift_into(settings, index, line, size, out);
}

std::size_t format_cr_notice(std::uint64_t record, char* text) {
  static constexpr char kHead[] = "<CR> found in record ";
  constexpr std::size_t kHeadLength = sizeof kHead - 1;
  char digits[20];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + record % 10);
    record /= 10;
  } while (record != 0);
  std::memcpy(text, kHead, kHeadLength);
  std::size_t at = kHeadLength;
  for (std::size_t pad = n; pad < 6; ++pad) text[at++] = ' ';
  while (n > 0) text[at++] = digits[--n];
  text[at++] = '\n';
  return at;
}
