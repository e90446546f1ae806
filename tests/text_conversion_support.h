// Running the readable-text conversion over a whole file held in memory,
// block by block as the converter does, for the tests.
#ifndef TESTS_TEXT_CONVERSION_SUPPORT_H_
#define TESTS_TEXT_CONVERSION_SUPPORT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "striptag/text/text_converter.h"

namespace text_test {

/// One pass of the conversion over `file`, as convert() describes; false
/// when the conversion asks to be started again (in `*again`).
inline bool convert_once(const std::string& file, std::size_t block, const TextCharset* fixed,
                         bool xml, std::string* text_out, TextCharset* charset,
                         TextCharset* again) {
  TextConversion conversion;
  if (fixed != nullptr) conversion.fix_charset(*fixed);
  if (xml) conversion.read_as_xml();
  std::string text;
  for (std::size_t at = 0; at < file.size(); at += block) {
    const std::size_t n = file.size() - at < block ? file.size() - at : block;
    const std::vector<unsigned char> in(file.begin() + static_cast<std::ptrdiff_t>(at),
                                        file.begin() + static_cast<std::ptrdiff_t>(at + n));
    std::vector<unsigned char> out(kTextOutputFactor * n + kTextOutputSlack);
    const std::size_t got = conversion.convert(in.data(), n, out.data());
    text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
    if (conversion.wants_restart()) break;
  }
  std::vector<unsigned char> out(kTextOutputSlack);
  const std::size_t got = conversion.finish(out.data());
  text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
  if (conversion.wants_restart()) {
    *again = conversion.restart_charset();
    return false;
  }
  if (charset != nullptr) *charset = conversion.charset();
  *text_out = text;
  return true;
}

/// The text of `file` cut into blocks of `block` bytes (0: the converter's
/// 65,536), each block's output area allocated at exactly the size the
/// conversion promises, so that a write past it shows under the address
/// sanitizer; started again from the first byte, as the converter does,
/// when a late declaration asks for it. `*charset`, when given, receives
/// the character set read. With `xml`, the file is read as XML.
inline std::string convert(const std::string& file, std::size_t block = 0,
                           TextCharset* charset = nullptr, bool xml = false) {
  if (block == 0) block = 65536;
  std::string text;
  TextCharset again;
  if (!convert_once(file, block, nullptr, xml, &text, charset, &again) &&
      !convert_once(file, block, &again, xml, &text, charset, &again))
    text = "(asked to start again twice)";
  return text;
}

}  // namespace text_test

#endif  // TESTS_TEXT_CONVERSION_SUPPORT_H_
