// The byte-at-a-time HTML remover the fast one is checked against.
#ifndef TESTS_REFERENCE_HTML_REMOVER_REFERENCE_H_
#define TESTS_REFERENCE_HTML_REMOVER_REFERENCE_H_

#include <cstddef>

#include "striptag/markup/html_remover.h"

/// Converts one block exactly as remove_html must (same contract).
std::size_t remove_html_reference(const unsigned char* block, std::size_t length, int width,
                                  HtmlRemoverState* state, unsigned char* out);

#endif  // TESTS_REFERENCE_HTML_REMOVER_REFERENCE_H_
