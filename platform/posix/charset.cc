// Legacy character sets through iconv (glibc's gconv modules).
#include "platform/charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Where glibc's name for a set differs from the browser's, or where the
// browser's reading is another glibc set: Shift_JIS is read as Windows
// reads it (0x5C a backslash, not a yen sign), EUC-KR as its Windows
// superset, Big5 with the Hong Kong additions.
const struct {
  const char* name;
  const char* iconv_name;
} kIconvNames[] = {
    {"Shift_JIS", "CP932"},     {"EUC-KR", "CP949"},         {"Big5", "BIG5-HKSCS"},
    {"gb18030", "GB18030"},     {"IBM866", "CP866"},         {"macintosh", "MACINTOSH"},
    {"windows-874", "CP874"},
};

const char* iconv_name(const char* name) {
  for (const auto& n : kIconvNames)
    if (std::strcmp(n.name, name) == 0) return n.iconv_name;
  return name;
}

constexpr unsigned char kReplacement[3] = {0xEF, 0xBF, 0xBD};  // U+FFFD

}  // namespace

struct CharsetDecoder::Impl {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  ~Impl() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

CharsetDecoder::CharsetDecoder() = default;
CharsetDecoder::~CharsetDecoder() = default;

bool CharsetDecoder::open(const char* name) {
  impl_.reset();
  const iconv_t cd = iconv_open("UTF-8", iconv_name(name));
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  impl_.reset(new Impl);
  impl_->cd = cd;
  return true;
}

std::size_t CharsetDecoder::decode(const unsigned char* in, std::size_t length,
                                   unsigned char* out, std::size_t room, std::size_t* used) {
  *used = 0;
  if (!impl_) return 0;
  // iconv's interface takes char** for its input, which it only reads.
  char* from = const_cast<char*>(reinterpret_cast<const char*>(in));
  std::size_t from_left = length;
  char* to = reinterpret_cast<char*>(out);
  std::size_t to_left = room;
  while (from_left > 0) {
    if (iconv(impl_->cd, &from, &from_left, &to, &to_left) != static_cast<std::size_t>(-1))
      break;
    // A byte that begins no character: U+FFFD for it, and on after it.
    if (errno != EILSEQ || to_left < sizeof kReplacement) break;
    std::memcpy(to, kReplacement, sizeof kReplacement);
    to += sizeof kReplacement;
    to_left -= sizeof kReplacement;
    ++from;
    --from_left;
  }
  *used = length - from_left;
  return room - to_left;
}

std::string system_text_to_utf8(const std::string& text) { return text; }

}  // namespace platform
