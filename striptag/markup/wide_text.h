// Little-endian UTF-16 text as the converter reads it: folded to single
// bytes before markup removal.
#ifndef STRIPTAG_WIDE_TEXT_H_
#define STRIPTAG_WIDE_TEXT_H_

#include <cstddef>

/// Drops every zero byte of the `length` bytes of `block` in place; all
/// other bytes keep their order (ASCII characters survive as themselves,
/// both bytes of any other character survive as two bytes). Returns the
/// new length.
std::size_t fold_wide(unsigned char* block, std::size_t length);

#endif  // STRIPTAG_WIDE_TEXT_H_
