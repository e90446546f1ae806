// HTML removal: turns one input block into plain text, driven by three
// fixed tables (entities, line-breaking tags, dropped tags) and a few byte
// tests. It does not parse HTML: unknown tags and entities stay as text.
#ifndef STRIPTAG_HTML_REMOVER_H_
#define STRIPTAG_HTML_REMOVER_H_

#include <cstddef>
#include <cstdint>

/// The most output bytes one input byte can produce (the byte itself and a
/// width break of carriage return and line feed). An output area of
/// kHtmlOutputFactor * length bytes always holds the text of a block.
inline constexpr std::size_t kHtmlOutputFactor = 3;

/// The state HTML removal carries from block to block of one file.
struct HtmlRemoverState {
  /// Characters written since the last line break this procedure inserted.
  /// 64 bits: without wrapping and without break tags it counts every
  /// character of a file, which may exceed 2^31.
  std::int64_t column = 0;
};

/// Converts the `length` bytes of `block` and writes the text to `out`,
/// starting at out[0]; `out` must hold kHtmlOutputFactor * length bytes.
/// Every look-ahead and the look-back over the written text stay inside
/// this block. `width` is the line width: after that many characters a
/// carriage return and line feed are inserted; 0 (or less) never wraps.
/// Updates state->column and returns the number of bytes written.
std::size_t remove_html(const unsigned char* block, std::size_t length, int width,
                        HtmlRemoverState* state, unsigned char* out);

/// Without a width, remove_html finds the bytes that need a rule with the
/// widest vector unit the processor has (AVX2 on x86-64, chosen when the
/// program starts). This is the same with the baseline unit (SSE2, or
/// bytes one at a time where none is known), whatever the processor: for
/// the tests, which compare the two.
std::size_t remove_html_baseline(const unsigned char* block, std::size_t length,
                                 HtmlRemoverState* state, unsigned char* out);

/// True when remove_html uses a wider unit than remove_html_baseline.
bool remove_html_scans_wider();

#endif  // STRIPTAG_HTML_REMOVER_H_
