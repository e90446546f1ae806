/*
 * Compacts a block in place, dropping zero bytes and keeping order.
 */
#include "striptag/markup/wide_text.h"

std::size_t fold_wide(unsigned char* block, std::size_t length) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // kept never passes i, so no byte is overwritten before it is read.
    if (block[i] != 0) block[kept++] = block[i];
  }
  return kept;
}
