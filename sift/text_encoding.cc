/*
 * Reads a byte-order mark to choose a file's encoding, and converts between UTF-16 and UTF-8 in
 * both directions. Utf16Decoder keeps a raw buffer that fill() compacts and tops up from the file;
 * read() turns each unit or surrogate pair in it into UTF-8 through put_utf8. Utf16Encoder checks
 * each UTF-8 sequence with utf8_sequence, turns it back into one or two UTF-16 units through
 * code_point and unit, and keeps a sequence cut by a piece's end in pending_ until the next
 * encode() call.
 */
#include "sift/text_encoding.h"

#include <algorithm>
#include <cstring>

#include "platform/path.h"

namespace {

// Raw UTF-16 read from the file at a time.
constexpr std::size_t kRawBlock = 1 << 15;

constexpr bool is_high_surrogate(unsigned u) { return u >= 0xD800 && u <= 0xDBFF; }
constexpr bool is_low_surrogate(unsigned u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Writes `value` (below 0x110000) as UTF-8 at `out`; a surrogate gets the
// three-byte form of its value. Returns the bytes written.
std::size_t put_utf8(unsigned value, char* out) {
  if (value < 0x80) {
    out[0] = static_cast<char>(value);
    return 1;
  }
  // For example, 0x20AC takes the three-byte branch and becomes E2 82 AC.
  if (value < 0x800) {
    out[0] = static_cast<char>(0xC0 | (value >> 6));
    out[1] = static_cast<char>(0x80 | (value & 0x3F));
    return 2;
  }
  if (value < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (value >> 12));
    out[1] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (value & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (value >> 18));
  out[1] = static_cast<char>(0x80 | ((value >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (value & 0x3F));
  return 4;
}

}  // namespace

TextEncoding encoding_of(const char* data, std::size_t size) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  // The three-byte UTF-8 mark is tested first; input shorter than two bytes is always kBytes.
  if (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) return TextEncoding::kUtf8;
  if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE) return TextEncoding::kUtf16Le;
  if (size >= 2 && p[0] == 0xFE && p[1] == 0xFF) return TextEncoding::kUtf16Be;
  return TextEncoding::kBytes;
}

std::string_view byte_order_mark(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kBytes: return {};
    case TextEncoding::kUtf8: return "\xEF\xBB\xBF";
    case TextEncoding::kUtf16Le: return "\xFF\xFE";
    case TextEncoding::kUtf16Be: return "\xFE\xFF";
  }
  // Reached only for a value outside the four enumerators.
  return {};
}

// Needs size of at least 1, since p[0] is read unchecked; -1 means every byte present so far fits
// the sequence.
int utf8_sequence(const unsigned char* p, std::size_t size) {
  const unsigned char b = p[0];
  if (b < 0x80) return 1;
  int n = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    // For example, E0 9F 80 is rejected here; ED has no such limit, so surrogates in three-byte
    // form pass.
    if (b == 0xE0) low = 0xA0;  // no overlong form
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (int k = 1; k < n; ++k) {
    // The cut test comes before p[k] is read, so nothing past size is touched.
    if (static_cast<std::size_t>(k) >= size) return -1;
    const unsigned char c = p[k];
    if (k == 1 ? (c < low || c > high) : (c & 0xC0) != 0x80) return 0;
  }
  return n;
}

Utf16Decoder::Utf16Decoder(std::FILE* file, bool big_endian, const char* first, std::size_t size)
    : file_(file), big_endian_(big_endian), raw_(std::max(kRawBlock, size)) {
  if (size > 0) std::memcpy(raw_.data(), first, size);
  len_ = size;
}

bool Utf16Decoder::fill() {
  if (pos_ > 0) {
    // Moves the unread bytes to the front, so a unit split across two reads stays contiguous.
    std::memmove(raw_.data(), raw_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  // Reads until 4 bytes are in hand, enough to see a whole surrogate pair; fread may return fewer
  // than asked.
  while (!ended_ && len_ < 4) {
    const std::size_t n = std::fread(raw_.data() + len_, 1, raw_.size() - len_, file_);
    if (n == 0) {
      ended_ = true;
      if (std::ferror(file_)) failed_ = true;
    }
    len_ += n;
  }
  return len_ >= 2;
}

std::size_t Utf16Decoder::read(char* out, std::size_t room) {
  std::size_t written = 0;
  // hi is the index of the more significant byte within a two-byte unit.
  const int hi = big_endian_ ? 0 : 1;
  // One step writes at most 4 bytes (a pair), so a step starts only when 4 fit.
  while (room - written >= 4) {
    // Refills only when fewer than 4 bytes remain, so a pair is never judged with its low half
    // missing.
    if (len_ - pos_ < 4 && !ended_) fill();
    const std::size_t left = len_ - pos_;
    if (left < 2) {
      // A file of odd length: its last byte is no unit, but it is kept.
      if (left == 1 && ended_ && !failed_) {
        odd_byte_ = raw_[pos_];
        ++pos_;
      }
      break;
    }
    const unsigned char* p = raw_.data() + pos_;
    unsigned value = (static_cast<unsigned>(p[hi]) << 8) | p[1 - hi];
    std::size_t used = 2;
    if (is_high_surrogate(value) && left >= 4) {
      const unsigned next = (static_cast<unsigned>(p[2 + hi]) << 8) | p[3 - hi];
      if (is_low_surrogate(next)) {
        // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        value = 0x10000 + ((value - 0xD800) << 10) + (next - 0xDC00);
        used = 4;
      }
    }
    pos_ += used;
    written += put_utf8(value, out + written);
  }
  return written;
}

void Utf16Encoder::unit(unsigned value, std::string* out) const {
  const char high = static_cast<char>(value >> 8);
  const char low = static_cast<char>(value & 0xFF);
  if (big_endian_) {
    out->push_back(high);
    out->push_back(low);
  } else {
    out->push_back(low);
    out->push_back(high);
  }
}

void Utf16Encoder::code_point(unsigned value, std::string* out) const {
  // Each byte of the platform line end becomes one UTF-16 unit.
  if (value == '\n') {
    for (const char* end = platform::kLineEnd; *end != '\0'; ++end)
      unit(static_cast<unsigned char>(*end), out);
  } else if (value < 0x10000) {
    unit(value, out);
  } else {
    // For example, 0x1F600 becomes 0xF600, giving the units D83D and DE00.
    value -= 0x10000;
    unit(0xD800 + (value >> 10), out);
    unit(0xDC00 + (value & 0x3FF), out);
  }
}

namespace {

// The value of the well-formed UTF-8 sequence of `n` bytes at `p`.
unsigned sequence_value(const unsigned char* p, int n) {
  if (n == 1) return p[0];
  // The lead byte's payload mask is 0x1F for n=2, 0x0F for n=3 and 0x07 for n=4.
  unsigned value = p[0] & (0x7F >> n);
  for (int k = 1; k < n; ++k) value = (value << 6) | (p[k] & 0x3F);
  return value;
}

}  // namespace

void Utf16Encoder::encode(const char* data, std::size_t size, bool last, std::string* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  std::size_t i = 0;
  if (pending_size_ > 0) {
    // The sequence cut by the end of the last piece, finished with the first
    // bytes of this one (three at most are missing).
    unsigned char joined[8];
    const std::size_t held = pending_size_;
    const std::size_t take = std::min<std::size_t>(size, 3);
    std::memcpy(joined, pending_, held);
    if (take > 0) std::memcpy(joined + held, p, take);
    pending_size_ = 0;
    std::size_t at = 0;
    while (at < held) {
      int n = utf8_sequence(joined + at, held + take - at);
      // take == size means this whole piece went into joined, so later pieces may still complete
      // the sequence.
      if (n < 0 && !last && take == size) {
        // Still cut: this piece was too short to finish it.
        pending_size_ = held + take - at;
        std::memcpy(pending_, joined + at, pending_size_);
        return;
      }
      // Bytes that form no sequence are written one at a time, and the rest are tried again.
      if (n <= 0) {
        code_point(joined[at], out);  // a byte of no sequence
        ++at;
      } else {
        code_point(sequence_value(joined + at, n), out);
        at += static_cast<std::size_t>(n);
      }
    }
    // The number of bytes of this piece already used; with held 2 (E2 82) and a 3-byte sequence,
    // at is 3 and i is 1.
    i = at - held;
  }
  while (i < size) {
    const unsigned char c = p[i];
    // ASCII goes straight through, except LF, which code_point turns into the platform line end.
    if (c < 0x80 && c != '\n') {
      unit(c, out);
      ++i;
      continue;
    }
    const int n = utf8_sequence(p + i, size - i);
    // With last, a cut sequence is written byte by byte instead of being held.
    if (n < 0 && !last) {
      pending_size_ = size - i;
      std::memcpy(pending_, p + i, pending_size_);
      return;
    }
    if (n <= 0) {
      code_point(c, out);  // a byte of no sequence
      ++i;
    } else {
      code_point(sequence_value(p + i, n), out);
      i += static_cast<std::size_t>(n);
    }
  }
}
