/*
 * Decodes the legacy web encodings into UTF-8 a chunk at a time, keeping unfinished sequences in
 * member state between calls. start() picks a kind of decoder and, for single-byte encodings,
 * builds a 128-entry UTF-8 table for the high bytes. decode() converts as much input as its output
 * room allows and reports the bytes taken, dispatching on the kind; the double-byte kinds share
 * decode_pairs, which copies ASCII runs in bulk and hands other bytes to a per-encoding step.
 * finish() writes what a left-over sequence gives and resets the decoder for a new stream.
 */
#include "striptag/text/encoding_decoder.h"

#include <cstring>

#include "striptag/text/char_refs.h"
#include "striptag/text/encoding_indexes.h"

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

inline void put(char32_t c, unsigned char*& o) { o += put_utf8(c, o); }

// An error; an ASCII byte that ended the bad sequence stays itself.
inline void put_error(unsigned char b, unsigned char*& o) {
  put(kReplacementCharacter, o);
  // A byte of 0x80 or above that broke the sequence is dropped with it; a big5 lead followed by
  // 0xFF gives only U+FFFD.
  if (b < 0x80) *o++ = b;
}

inline bool in_range(unsigned b, unsigned low, unsigned high) { return b >= low && b <= high; }

// Copies the ASCII bytes at the start of `in`, as many as fit before `end`.
std::size_t copy_ascii(const unsigned char* in, std::size_t length, unsigned char*& o,
                       unsigned char* end) {
  const std::size_t room = static_cast<std::size_t>(end - o);
  // Capped at the output room, so with 5 bytes of room and 20 ASCII bytes only 5 are copied and
  // the caller loops.
  const std::size_t n = length < room ? length : room;
  std::size_t i = 0;
  // Eight bytes are tested at once; when any has its high bit set the word loop stops and the byte
  // loop finds exactly where the ASCII ends.
  while (i + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, in + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
    std::memcpy(o + i, &word, 8);
    i += 8;
  }
  while (i < n && in[i] < 0x80) {
    o[i] = in[i];
    ++i;
  }
  o += i;
  return i;
}

// The code point of a gb18030 four-byte pointer; 0 for none.
char32_t gb18030_ranges_code_point(std::uint32_t pointer) {
  // Pointers outside the two ranges the table covers give no code point, and one pointer is mapped
  // directly instead of through the table.
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  // The last range that begins at or before the pointer (the first begins
  // at 0).
  std::size_t low = 0, high = kGb18030RangeCount;
  // The search keeps kGb18030Ranges[low].pointer <= pointer; the result is that entry's code point
  // plus the pointer's offset from its start.
  while (high - low > 1) {
    const std::size_t mid = low + (high - low) / 2;
    if (kGb18030Ranges[mid].pointer <= pointer) low = mid;
    else high = mid;
  }
  return kGb18030Ranges[low].code_point + (pointer - kGb18030Ranges[low].pointer);
}

// Linear search by name; nullptr when no index has that name, which start() treats as an
// unsupported encoding.
const SingleByteIndex* single_byte_index(const char* name) {
  for (std::size_t i = 0; i < kSingleByteIndexCount; ++i)
    if (std::strcmp(kSingleByteIndexes[i].name, name) == 0) return &kSingleByteIndexes[i];
  return nullptr;
}

}  // namespace

// Clears every partial sequence and flag but not kind_ or high_, so the decoder keeps its encoding
// for the next stream.
void EncodingDecoder::reset() {
  lead_ = second_ = third_ = 0;
  jis0212_ = false;
  state_ = output_state_ = JisState::kAscii;
  output_flag_ = false;
  pending_count_ = 0;
  has_lead_byte_ = false;
  lead_surrogate_ = 0;
  replaced_ = false;
}

// kind_ is set to kNone first, so a false return, for UTF-8 or an encoding without an index,
// leaves decode() writing nothing. The multi-byte kinds return early, and only the single-byte
// cases go on to build high_.
bool EncodingDecoder::start(WebEncoding encoding) {
  reset();
  kind_ = Kind::kNone;
  char32_t high[128];
  switch (encoding) {
    case WebEncoding::kUtf8:
      return false;
    case WebEncoding::kGbk:
    case WebEncoding::kGb18030:
      kind_ = Kind::kGb18030;
      return true;
    case WebEncoding::kBig5:
      kind_ = Kind::kBig5;
      return true;
    case WebEncoding::kEucJp:
      kind_ = Kind::kEucJp;
      return true;
    case WebEncoding::kIso2022Jp:
      kind_ = Kind::kIso2022Jp;
      return true;
    case WebEncoding::kShiftJis:
      kind_ = Kind::kShiftJis;
      return true;
    case WebEncoding::kEucKr:
      kind_ = Kind::kEucKr;
      return true;
    case WebEncoding::kReplacement:
      kind_ = Kind::kReplacement;
      return true;
    case WebEncoding::kUtf16Be:
      kind_ = Kind::kUtf16Be;
      return true;
    case WebEncoding::kUtf16Le:
      kind_ = Kind::kUtf16Le;
      return true;
    case WebEncoding::kXUserDefined:
      // The bytes above ASCII are the private-use characters U+F780 on.
      for (unsigned b = 0; b < 128; ++b) high[b] = 0xF780 + b;
      break;
    default: {
      const char* name = web_encoding_single_byte_index(encoding);
      const SingleByteIndex* index = name != nullptr ? single_byte_index(name) : nullptr;
      if (index == nullptr) return false;
      for (unsigned b = 0; b < 128; ++b)
        high[b] = index->points[b] != 0 ? index->points[b] : kReplacementCharacter;
      break;
    }
  }
  // put_utf8 writes the character's bytes from slot 0, and slot 3 then holds their count, which
  // decode_single_byte advances by after copying three bytes.
  for (unsigned b = 0; b < 128; ++b) high_[b][3] = static_cast<unsigned char>(put_utf8(high[b], high_[b]));
  kind_ = Kind::kSingleByte;
  return true;
}

std::size_t EncodingDecoder::decode(const unsigned char* in, std::size_t length,
                                    unsigned char* out, std::size_t room, std::size_t* used) {
  *used = 0;
  // With less than kMinRoom of room nothing is decoded and *used stays 0, so the caller makes
  // progress only by giving more room.
  if (room < kMinRoom) return 0;
  unsigned char* o = out;
  unsigned char* const end = out + room;
  std::size_t taken = 0;
  switch (kind_) {
    case Kind::kNone:
      return 0;
    case Kind::kSingleByte:
      taken = decode_single_byte(in, length, o, end);
      break;
    case Kind::kIso2022Jp:
      taken = decode_iso2022jp(in, length, o, end);
      break;
    case Kind::kUtf16Be:
    case Kind::kUtf16Le:
      taken = decode_utf16(in, length, o, end);
      break;
    case Kind::kReplacement:
      // The whole stream is one error.
      if (length != 0 && !replaced_) {
        put(kReplacementCharacter, o);
        // replaced_ makes later chunks of the same stream add nothing; reset() clears it.
        replaced_ = true;
      }
      // All the input counts as taken although none of it is read.
      taken = length;
      break;
    default:
      taken = decode_double_byte(in, length, o, end);
      break;
  }
  *used = taken;
  // The return is the output bytes written, while *used is the input consumed; the caller passes
  // in[*used] onward again next time.
  return static_cast<std::size_t>(o - out);
}

std::size_t EncodingDecoder::decode_single_byte(const unsigned char* in, std::size_t length,
                                                unsigned char*& o, unsigned char* end) {
  std::size_t i = 0;
  while (i < length) {
    // No byte gives more than three bytes of UTF-8.
    const std::size_t fit = static_cast<std::size_t>(end - o) / 3;
    if (fit == 0) break;
    const std::size_t stop = length - i < fit ? length : i + fit;
    while (i < stop) {
      const unsigned char b = in[i];
      if (b < 0x80) {
        // copy_ascii is held to stop - i and may end earlier at a high byte, which the next pass
        // of the loop handles.
        const std::size_t n = copy_ascii(in + i, stop - i, o, end);
        i += n;
        continue;
      }
      const unsigned char* utf8 = high_[b - 0x80];
      o[0] = utf8[0];
      o[1] = utf8[1];
      o[2] = utf8[2];
      o += utf8[3];
      ++i;
    }
  }
  return i;
}

template <void (EncodingDecoder::*Step)(unsigned char, unsigned char*&)>
std::size_t EncodingDecoder::decode_pairs(const unsigned char* in, std::size_t length,
                                          unsigned char*& o, unsigned char* end) {
  std::size_t i = 0;
  while (i < length && static_cast<std::size_t>(end - o) >= kMinRoom) {
    const unsigned char b = in[i];
    // ASCII is copied in bulk only between sequences; while a lead byte waits, an ASCII byte goes
    // to the step as a possible trail byte.
    if (b < 0x80 && lead_ == 0) {
      i += copy_ascii(in + i, length - i, o, end);
      continue;
    }
    ++i;
    (this->*Step)(b, o);
  }
  return i;
}

std::size_t EncodingDecoder::decode_double_byte(const unsigned char* in, std::size_t length,
                                                unsigned char*& o, unsigned char* end) {
  switch (kind_) {
    case Kind::kGb18030:
      // The step is a template argument, so the kind is chosen once per call rather than once per
      // byte.
      return decode_pairs<&EncodingDecoder::step_gb18030>(in, length, o, end);
    case Kind::kBig5:
      return decode_pairs<&EncodingDecoder::step_big5>(in, length, o, end);
    case Kind::kEucJp:
      return decode_pairs<&EncodingDecoder::step_euc_jp>(in, length, o, end);
    case Kind::kShiftJis:
      return decode_pairs<&EncodingDecoder::step_shift_jis>(in, length, o, end);
    default:
      return decode_pairs<&EncodingDecoder::step_euc_kr>(in, length, o, end);
  }
}

// A four-byte sequence arrives as lead_ (0x81-0xFE), second_ (a digit 0x30-0x39), third_
// (0x81-0xFE) and a final digit; a non-digit second byte makes a two-byte pair instead.
void EncodingDecoder::step_gb18030(unsigned char b, unsigned char*& o) {
  if (third_ != 0) {
    if (!in_range(b, 0x30, 0x39)) {
      // The second byte (a digit) stands for itself; the third starts a
      // new pair with this byte.
      put(kReplacementCharacter, o);
      *o++ = second_;
      lead_ = third_;
      second_ = third_ = 0;
    } else {
      // Each digit position has 10 values and each lead-range position 126, so 81 30 81 30 gives
      // pointer 0, 81 30 81 31 gives 1 and 81 30 82 30 gives 10.
      const std::uint32_t pointer = (lead_ - 0x81u) * 12600u + (second_ - 0x30u) * 1260u +
                                    (third_ - 0x81u) * 10u + (b - 0x30u);
      lead_ = second_ = third_ = 0;
      const char32_t c = gb18030_ranges_code_point(pointer);
      put(c != 0 ? c : kReplacementCharacter, o);
      return;
    }
  } else if (second_ != 0) {
    if (in_range(b, 0x81, 0xFE)) {
      third_ = b;
      return;
    }
    put(kReplacementCharacter, o);
    *o++ = second_;
    lead_ = second_ = 0;
  }
  if (lead_ != 0) {
    if (in_range(b, 0x30, 0x39)) {
      second_ = b;
      return;
    }
    const unsigned lead = lead_;
    lead_ = 0;
    char32_t c = 0;
    if (in_range(b, 0x40, 0x7E) || in_range(b, 0x80, 0xFE))
      c = index_code_point(kIndexGb18030, (lead - 0x81) * 190 + (b - (b < 0x7F ? 0x40u : 0x41u)));
    if (c != 0) put(c, o);
    else put_error(b, o);
    return;
  }
  // A lone 0x80 is the euro sign, and 0xFF can never lead a sequence.
  if (b < 0x80) *o++ = b;
  else if (b == 0x80) put(0x20AC, o);
  else if (b != 0xFF) lead_ = b;
  else put(kReplacementCharacter, o);
}

void EncodingDecoder::step_big5(unsigned char b, unsigned char*& o) {
  if (lead_ != 0) {
    const unsigned lead = lead_;
    lead_ = 0;
    char32_t c = 0;
    if (in_range(b, 0x40, 0x7E) || in_range(b, 0xA1, 0xFE)) {
      // 157 trails per lead: 0x40-0x7E give 0-62 and 0xA1-0xFE give 63-156, since 0xA1 - 0x62 =
      // 63.
      const std::uint32_t pointer = (lead - 0x81) * 157 + (b - (b < 0x7F ? 0x40u : 0x62u));
      // Four codes stand for a letter with a combining mark.
      switch (pointer) {
        case 1133: put(0xCA, o); put(0x304, o); return;
        case 1135: put(0xCA, o); put(0x30C, o); return;
        case 1164: put(0xEA, o); put(0x304, o); return;
        case 1166: put(0xEA, o); put(0x30C, o); return;
        default: c = index_code_point(kIndexBig5, pointer);
      }
    }
    if (c != 0) put(c, o);
    else put_error(b, o);
    return;
  }
  if (b < 0x80) *o++ = b;
  else if (in_range(b, 0x81, 0xFE)) lead_ = b;
  else put(kReplacementCharacter, o);
}

void EncodingDecoder::step_euc_jp(unsigned char b, unsigned char*& o) {
  // 0x8E followed by 0xA1-0xDF is half-width katakana, so 0xA1 gives U+FF61.
  if (lead_ == 0x8E && in_range(b, 0xA1, 0xDF)) {
    lead_ = 0;
    put(0xFF61 - 0xA1 + b, o);  // half-width katakana
    return;
  }
  // After 0x8F the next byte becomes the lead and the flag picks the JIS X 0212 index for the pair
  // that follows; any other byte falls to the pair check below as an error.
  if (lead_ == 0x8F && in_range(b, 0xA1, 0xFE)) {
    jis0212_ = true;
    lead_ = b;
    return;
  }
  if (lead_ != 0) {
    const unsigned lead = lead_;
    lead_ = 0;
    char32_t c = 0;
    if (in_range(lead, 0xA1, 0xFE) && in_range(b, 0xA1, 0xFE))
      c = index_code_point(jis0212_ ? kIndexJis0212 : kIndexJis0208,
                           (lead - 0xA1) * 94 + (b - 0xA1u));
    // Cleared whatever the pair gave, so a bad pair after 0x8F does not carry the flag into the
    // next one.
    jis0212_ = false;
    if (c != 0) put(c, o);
    else put_error(b, o);
    return;
  }
  if (b < 0x80) *o++ = b;
  else if (b == 0x8E || b == 0x8F || in_range(b, 0xA1, 0xFE)) lead_ = b;
  else put(kReplacementCharacter, o);
}

void EncodingDecoder::step_shift_jis(unsigned char b, unsigned char*& o) {
  if (lead_ != 0) {
    const unsigned lead = lead_;
    lead_ = 0;
    char32_t c = 0;
    if (in_range(b, 0x40, 0x7E) || in_range(b, 0x80, 0xFC)) {
      const std::uint32_t pointer =
          (lead - (lead < 0xA0 ? 0x81u : 0xC1u)) * 188 + (b - (b < 0x7F ? 0x40u : 0x41u));
      // The codes of the user-defined rows are private-use characters.
      c = in_range(pointer, 8836, 10715) ? 0xE000 - 8836 + pointer
                                         : index_code_point(kIndexJis0208, pointer);
    }
    if (c != 0) put(c, o);
    else put_error(b, o);
    return;
  }
  // Bytes up to 0x80 map to the same code point, so 0x80 becomes U+0080 in two UTF-8 bytes rather
  // than a copied byte.
  if (b <= 0x80) put(b, o);
  else if (in_range(b, 0xA1, 0xDF)) put(0xFF61 - 0xA1 + b, o);
  else if (in_range(b, 0x81, 0x9F) || in_range(b, 0xE0, 0xFC)) lead_ = b;
  else put(kReplacementCharacter, o);
}

void EncodingDecoder::step_euc_kr(unsigned char b, unsigned char*& o) {
  if (lead_ != 0) {
    const unsigned lead = lead_;
    lead_ = 0;
    char32_t c = 0;
    // 190 trails per lead from 0x41, so 0x81 0x41 gives pointer 0.
    if (in_range(b, 0x41, 0xFE)) c = index_code_point(kIndexEucKr, (lead - 0x81) * 190 + (b - 0x41u));
    if (c != 0) put(c, o);
    else put_error(b, o);
    return;
  }
  if (b < 0x80) *o++ = b;
  else if (in_range(b, 0x81, 0xFE)) lead_ = b;
  else put(kReplacementCharacter, o);
}

void EncodingDecoder::push_front(unsigned char b) {
  if (pending_count_ == sizeof pending_) return;  // never more than two are given back
  // Given-back bytes are read before new input, last pushed first, so pushing b and then lead
  // replays lead and then b.
  std::memmove(pending_ + 1, pending_, pending_count_);
  pending_[0] = b;
  ++pending_count_;
}

std::size_t EncodingDecoder::decode_iso2022jp(const unsigned char* in, std::size_t length,
                                              unsigned char*& o, unsigned char* end) {
  std::size_t i = 0;
  // Unlike the other loops, this one goes on after the input is used up while given-back bytes
  // remain, stopping only when both are gone or the room is short.
  while (static_cast<std::size_t>(end - o) >= kMinRoom) {
    int b;
    if (pending_count_ != 0) {
      b = pending_[0];
      --pending_count_;
      std::memmove(pending_, pending_ + 1, pending_count_);
    } else if (i < length) {
      if (state_ == JisState::kAscii) {
        // Plain ASCII text, up to the next escape or shift byte.
        const std::size_t room = static_cast<std::size_t>(end - o);
        std::size_t n = 0;
        // Only bytes the step must see end the run: escape, the two shift bytes and bytes of 0x80
        // or above.
        while (n < room && i + n < length && in[i + n] < 0x80 && in[i + n] != 0x0E &&
               in[i + n] != 0x0F && in[i + n] != 0x1B) {
          o[n] = in[i + n];
          ++n;
        }
        if (n != 0) {
          o += n;
          i += n;
          // Text after an escape means that escape switched to something, so a following escape is
          // not a second one in a row.
          output_flag_ = false;
          continue;
        }
      }
      b = in[i++];
    } else {
      break;
    }
    step_iso2022jp(b, o);
  }
  return i;
}

// Returns true only when the end (b < 0) is read in a text state, which tells finish() the decoder
// has settled; every other path returns false.
bool EncodingDecoder::step_iso2022jp(int b, unsigned char*& o) {
  switch (state_) {
    case JisState::kAscii:
    case JisState::kRoman:
    case JisState::kKatakana:
    case JisState::kLeadByte:
      if (b == 0x1B) {
        state_ = JisState::kEscapeStart;
        return false;
      }
      if (b < 0) return true;
      output_flag_ = false;
      if (state_ == JisState::kKatakana) {
        put(in_range(static_cast<unsigned>(b), 0x21, 0x5F) ? 0xFF61 - 0x21 + static_cast<char32_t>(b)
                                                           : kReplacementCharacter,
            o);
      } else if (state_ == JisState::kLeadByte) {
        if (in_range(static_cast<unsigned>(b), 0x21, 0x7E)) {
          lead_ = static_cast<unsigned char>(b);
          state_ = JisState::kTrailByte;
        } else {
          put(kReplacementCharacter, o);
        }
      } else if (b >= 0x80 || b == 0x0E || b == 0x0F) {
        put(kReplacementCharacter, o);
      } else if (state_ == JisState::kRoman && b == 0x5C) {
        put(0xA5, o);
      } else if (state_ == JisState::kRoman && b == 0x7E) {
        put(0x203E, o);
      } else {
        *o++ = static_cast<unsigned char>(b);
      }
      return false;
    case JisState::kTrailByte:
      if (b == 0x1B) {
        state_ = JisState::kEscapeStart;
        put(kReplacementCharacter, o);
        return false;
      }
      state_ = JisState::kLeadByte;
      if (b >= 0x21 && b <= 0x7E) {
        const char32_t c = index_code_point(
            kIndexJis0208, (lead_ - 0x21u) * 94 + static_cast<std::uint32_t>(b - 0x21));
        put(c != 0 ? c : kReplacementCharacter, o);
        return false;
      }
      // Any other byte is lost; at the end, the end is read again in the
      // lead byte state.
      put(kReplacementCharacter, o);
      return false;
    case JisState::kEscapeStart:
      // ESC followed by '$' or '(' begins a three-byte escape; the middle byte waits in lead_ for
      // the final one.
      if (b == 0x24 || b == 0x28) {
        lead_ = static_cast<unsigned char>(b);
        state_ = JisState::kEscape;
        return false;
      }
      if (b >= 0) push_front(static_cast<unsigned char>(b));
      break;
    case JisState::kEscape: {
      const unsigned char lead = lead_;
      lead_ = 0;
      bool known = true;
      JisState next = JisState::kAscii;
      if (lead == 0x28 && b == 0x42) next = JisState::kAscii;
      else if (lead == 0x28 && b == 0x4A) next = JisState::kRoman;
      else if (lead == 0x28 && b == 0x49) next = JisState::kKatakana;
      else if (lead == 0x24 && (b == 0x40 || b == 0x42)) next = JisState::kLeadByte;
      else known = false;
      if (known) {
        // output_state_ keeps the state of the last good escape, which a broken escape falls back
        // to.
        state_ = output_state_ = next;
        // Two escapes in a row: the first one switched to nothing.
        if (output_flag_) put(kReplacementCharacter, o);
        output_flag_ = true;
        return false;
      }
      // Not an escape: its bytes are read again as text.
      if (b >= 0) push_front(static_cast<unsigned char>(b));
      push_front(lead);
      break;
    }
  }
  // A broken escape.
  output_flag_ = false;
  state_ = output_state_;
  put(kReplacementCharacter, o);
  return false;
}

std::size_t EncodingDecoder::decode_utf16(const unsigned char* in, std::size_t length,
                                          unsigned char*& o, unsigned char* end) {
  const bool big = kind_ == Kind::kUtf16Be;
  std::size_t i = 0;
  while (i < length && static_cast<std::size_t>(end - o) >= kMinRoom) {
    // A unit needs two bytes; an odd byte waits in lead_byte_ across calls.
    if (!has_lead_byte_) {
      lead_byte_ = in[i++];
      has_lead_byte_ = true;
      continue;
    }
    const unsigned char b = in[i++];
    has_lead_byte_ = false;
    // Bytes 0x00 0x41 give U+0041 big-endian, while little-endian reads the same bytes as 0x4100.
    const std::uint16_t unit = big ? static_cast<std::uint16_t>((lead_byte_ << 8) | b)
                                   : static_cast<std::uint16_t>((b << 8) | lead_byte_);
    if (lead_surrogate_ != 0) {
      const std::uint16_t lead = lead_surrogate_;
      lead_surrogate_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        put(0x10000 + ((static_cast<char32_t>(lead) - 0xD800) << 10) + (unit - 0xDC00u), o);
        continue;
      }
      // A lead surrogate without its pair; the unit after it is read anew.
      put(kReplacementCharacter, o);
    }
    // A trail surrogate with no lead before it becomes U+FFFD.
    if (unit >= 0xD800 && unit <= 0xDBFF) lead_surrogate_ = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF) put(kReplacementCharacter, o);
    else put(unit, o);
  }
  return i;
}

std::size_t EncodingDecoder::finish(unsigned char* out) {
  unsigned char* o = out;
  switch (kind_) {
    case Kind::kIso2022Jp:
      // The end is read until the decoder is finished; what an unfinished
      // escape gives back is read before it. Three rounds at most.
      for (int round = 0; round < 4; ++round) {
        while (pending_count_ != 0) {
          const int b = pending_[0];
          --pending_count_;
          std::memmove(pending_, pending_ + 1, pending_count_);
          step_iso2022jp(b, o);
        }
        // Stops once the end is read in a text state; an unfinished escape first gives its U+FFFD
        // and given-back bytes, and a pending trail byte takes one more round.
        if (step_iso2022jp(-1, o)) break;
      }
      break;
    case Kind::kUtf16Be:
    case Kind::kUtf16Le:
      // An odd byte or an unpaired lead surrogate at the end gives one U+FFFD.
      if (has_lead_byte_ || lead_surrogate_ != 0) put(kReplacementCharacter, o);
      break;
    case Kind::kGb18030:
    case Kind::kBig5:
    case Kind::kEucJp:
    case Kind::kShiftJis:
    case Kind::kEucKr:
      // Any unfinished sequence gives one U+FFFD; its bytes are not written out one by one as they
      // are within a stream.
      if (lead_ != 0 || second_ != 0 || third_ != 0) put(kReplacementCharacter, o);
      break;
    default:
      break;
  }
  // Only after this does the next decode() start a new stream with the same kind.
  reset();
  return static_cast<std::size_t>(o - out);
}
