// The fast part of HTML removal: finding how far a run of plain text goes,
// many bytes at a time. A plain byte is one the remover copies as it is:
// printable, not '.', '&' or '<', not a blank followed by a blank, and not
// the first of five equal bytes.
#ifndef STRIPTAG_HTML_SCAN_H_
#define STRIPTAG_HTML_SCAN_H_

#include <cstddef>

/// The first position in [from, limit) of `block` (`length` bytes; limit <=
/// length) that is not plain, or `limit`. The look-ahead of the blank and
/// five-byte rules reaches past `limit` but never past `length`.
std::size_t plain_span_end(const unsigned char* block, std::size_t from, std::size_t limit,
                           std::size_t length);

/// The same, one byte at a time: the fallback where no vector unit is
/// known, and the yardstick of the tests.
std::size_t plain_span_end_portable(const unsigned char* block, std::size_t from,
                                    std::size_t limit, std::size_t length);

/// True when plain_span_end uses the vector unit (SSE2 on x86).
bool plain_span_is_vectorised();

#endif  // STRIPTAG_HTML_SCAN_H_
