#include "striptag/html_scan.h"

namespace {

// True for the bytes that are plain wherever they stand: printable, not a
// blank, '.', '&' or '<'. A blank is plain unless a blank follows it.
struct PlainTable {
  bool plain[256] = {};
  PlainTable() {
    for (int c = 0x21; c <= 0x7E; ++c) plain[c] = c != '.' && c != '&' && c != '<';
    plain[0x20] = true;  // the blank
  }
};
const PlainTable kPlain;

}  // namespace

std::size_t plain_span_end_portable(const unsigned char* block, std::size_t from,
                                    std::size_t limit, std::size_t length) {
  std::size_t e = from;
  for (; e < limit; ++e) {
    const unsigned char c = block[e];
    if (!kPlain.plain[c]) break;
    if (e + 1 < length && block[e + 1] == c) {
      // Two blanks, or the start of five equal bytes.
      if (c == ' ') break;
      if (e + 4 < length && block[e + 2] == c && block[e + 3] == c && block[e + 4] == c) break;
    }
  }
  return e;
}

bool plain_span_is_vectorised() { return kPlainSpanVectorised; }
