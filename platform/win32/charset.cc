// Legacy character sets through MultiByteToWideChar. It keeps no state
// between calls, so each call gets whole characters only: the lead bytes
// of a double-byte code page (and GB18030's four-byte forms) are known
// here, and a character cut off by the end of the input waits.
#include "platform/charset.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {

// The code pages of the sets Windows can decode without shift state (the
// ISO-2022 and EUC-JP code pages keep state or miss characters; they are
// not offered).
const struct {
  const char* name;
  UINT code_page;
} kCodePages[] = {
    {"KOI8-R", 20866},       {"KOI8-U", 21866},       {"Shift_JIS", 932},
    {"GBK", 936},            {"gb18030", 54936},      {"Big5", 950},
    {"EUC-KR", 949},         {"IBM866", 866},         {"ISO-8859-2", 28592},
    {"ISO-8859-5", 28595},   {"ISO-8859-7", 28597},   {"ISO-8859-15", 28605},
    {"windows-874", 874},    {"windows-1250", 1250},  {"windows-1251", 1251},
    {"windows-1253", 1253},  {"windows-1254", 1254},  {"windows-1255", 1255},
    {"windows-1256", 1256},  {"windows-1257", 1257},  {"windows-1258", 1258},
    {"macintosh", 10000},
};

constexpr UINT kGb18030 = 54936;

// The most input bytes decoded in one call: the wide buffer holds one
// unit for each (a four-byte GB18030 character gives at most two).
constexpr std::size_t kPiece = 2048;

}  // namespace

struct CharsetDecoder::Impl {
  UINT code_page = 0;
  bool lead[256] = {};  // lead bytes of a double-byte code page

  // The bytes of the character at `p`, `left` bytes being there; 0 when it
  // is cut off.
  std::size_t char_length(const unsigned char* p, std::size_t left) const {
    const unsigned char b = p[0];
    if (code_page == kGb18030) {
      if (b < 0x81 || b == 0xFF) return 1;
      if (left < 2) return 0;
      if (p[1] >= 0x30 && p[1] <= 0x39) return left < 4 ? 0 : 4;
      return 2;
    }
    if (!lead[b]) return 1;
    return left < 2 ? 0 : 2;
  }
};

CharsetDecoder::CharsetDecoder() = default;
CharsetDecoder::~CharsetDecoder() = default;

bool CharsetDecoder::open(const char* name) {
  impl_.reset();
  UINT code_page = 0;
  for (const auto& c : kCodePages)
    if (std::strcmp(c.name, name) == 0) code_page = c.code_page;
  CPINFO info;
  if (code_page == 0 || !IsValidCodePage(code_page) || !GetCPInfo(code_page, &info)) return false;
  impl_.reset(new Impl);
  impl_->code_page = code_page;
  if (code_page != kGb18030 && info.MaxCharSize == 2) {
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
      for (unsigned b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) impl_->lead[b] = true;
  }
  return true;
}

std::size_t CharsetDecoder::decode(const unsigned char* in, std::size_t length,
                                   unsigned char* out, std::size_t room, std::size_t* used) {
  *used = 0;
  if (!impl_) return 0;
  // Whole characters only, as many as the room surely holds (three bytes
  // of UTF-8 for each input byte at most).
  const std::size_t most = room / 3 < kPiece ? room / 3 : kPiece;
  std::size_t take = 0;
  while (take < length) {
    const std::size_t n = impl_->char_length(in + take, length - take);
    if (n == 0 || take + n > most) break;
    take += n;
  }
  if (take == 0) return 0;
  wchar_t wide[kPiece];
  const int units = MultiByteToWideChar(impl_->code_page, 0, reinterpret_cast<const char*>(in),
                                        static_cast<int>(take), wide, static_cast<int>(kPiece));
  if (units <= 0) return 0;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, reinterpret_cast<char*>(out),
                                        static_cast<int>(room), nullptr, nullptr);
  if (bytes <= 0) return 0;
  *used = take;
  return static_cast<std::size_t>(bytes);
}

std::string system_text_to_utf8(const std::string& text) {
  if (text.empty()) return text;
  const int size = static_cast<int>(text.size());
  const int wide = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (wide <= 0) return text;
  std::wstring units(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, &units[0], wide);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return text;
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, units.data(), wide, &utf8[0], bytes, nullptr, nullptr);
  return utf8;
}

}  // namespace platform
