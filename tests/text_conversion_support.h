// Running the readable-text conversion over a whole file held in memory,
// block by block as the converter does, for the tests.
#ifndef TESTS_TEXT_CONVERSION_SUPPORT_H_
#define TESTS_TEXT_CONVERSION_SUPPORT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "striptag/text/text_converter.h"

namespace text_test {

/// The text of `file` cut into blocks of `block` bytes (0: the converter's
/// 65,536), each block's output area allocated at exactly the size the
/// conversion promises, so that a write past it shows under the address
/// sanitizer. `*charset`, when given, receives the character set read.
inline std::string convert(const std::string& file, std::size_t block = 0,
                           TextCharset* charset = nullptr) {
  if (block == 0) block = 65536;
  TextConversion conversion;
  std::string text;
  for (std::size_t at = 0; at < file.size(); at += block) {
    const std::size_t n = file.size() - at < block ? file.size() - at : block;
    const std::vector<unsigned char> in(file.begin() + static_cast<std::ptrdiff_t>(at),
                                        file.begin() + static_cast<std::ptrdiff_t>(at + n));
    std::vector<unsigned char> out(kTextOutputFactor * n + kTextOutputSlack);
    const std::size_t got = conversion.convert(in.data(), n, out.data());
    text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
  }
  std::vector<unsigned char> out(kTextOutputSlack);
  const std::size_t got = conversion.finish(out.data());
  text.append(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(got));
  if (charset != nullptr) *charset = conversion.charset();
  return text;
}

}  // namespace text_test

#endif  // TESTS_TEXT_CONVERSION_SUPPORT_H_
