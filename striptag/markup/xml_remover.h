// XML removal: every tag loses its name and starts a new line, the text of
// its attributes stays, the source's line ends are dropped and the text is
// broken into lines of bounded length. Every other byte is kept as it is.
#ifndef STRIPTAG_XML_REMOVER_H_
#define STRIPTAG_XML_REMOVER_H_

#include <cstddef>
#include <cstdint>

/// The most output bytes one input byte can produce (the byte and a line
/// break after it). An output area of kXmlOutputFactor * length bytes
/// always holds the text of a block.
inline constexpr std::size_t kXmlOutputFactor = 3;

/// Lines of text are broken once they exceed this many bytes (or `width`,
/// when that is smaller and not 0).
inline constexpr int kXmlLineLimit = 80;

/// The state XML removal carries from block to block of one file.
struct XmlRemoverState {
  /// Bytes written since the last line break this procedure inserted.
  std::int64_t column = 0;
  /// A tag name is being passed over (a tag cut by the end of a block).
  bool in_tag = false;
  /// The last byte written for the file is a line feed; false before the
  /// first byte.
  bool last_was_lf = false;
};

/// Converts the `length` bytes of `block` and writes the result to `out`,
/// starting at out[0]; `out` must hold kXmlOutputFactor * length bytes.
/// Updates `state` and returns the number of bytes written.
std::size_t remove_xml(const unsigned char* block, std::size_t length, int width,
                       XmlRemoverState* state, unsigned char* out);

#endif  // STRIPTAG_XML_REMOVER_H_
