// Running the readable-text conversion over a whole file held in memory,
// block by block as the converter does, for the tests.
#ifndef TESTS_TEXT_CONVERSION_SUPPORT_H_
#define TESTS_TEXT_CONVERSION_SUPPORT_H_

#include <cstddef>
#include <string>
#include <vector>

#include "striptag/text/text_converter.h"
#include "striptag/text/text_guess.h"

namespace text_test {

/// The counts of a conversion with guesses.
struct GuessCounts {
  std::size_t guessed = 0;  // blocks converted from a guess
  std::size_t taken = 0;    // guesses taken over
};

/// One pass of the conversion over `file`, as convert() describes; false
/// when the conversion asks to be started again (in `*again`). With a
/// `group` of more than one, the blocks come in groups of that many, and
/// every block of a group but the first is converted ahead from a guess
/// made from the state before the group (as a second thread does), then
/// taken over where the guess proves right (counted in `*counts`).
inline bool convert_once(const std::string& file, std::size_t block, const TextCharset* fixed,
                         bool xml, std::string* text_out, TextCharset* charset,
                         TextCharset* again, std::size_t group = 1,
                         GuessCounts* counts = nullptr) {
  TextConversion conversion;
  if (fixed != nullptr) conversion.fix_charset(*fixed);
  if (xml) conversion.read_as_xml();
  std::string text;
  TextConversion known;
  bool guessing = false;
  GuessedBlock guessed;
  for (std::size_t at = 0, k = 0; at < file.size(); at += block, ++k) {
    const std::size_t n = file.size() - at < block ? file.size() - at : block;
    const std::vector<unsigned char> in(file.begin() + static_cast<std::ptrdiff_t>(at),
                                        file.begin() + static_cast<std::ptrdiff_t>(at + n));
    std::vector<unsigned char> out(kTextOutputFactor * n + kTextOutputSlack);
    if (k % group == 0) {
      guessing = group > 1 && conversion.may_guess();
      if (guessing) known = conversion;
    }
    std::size_t got = 0;
    if (k % group != 0 && guessing) {
      std::vector<unsigned char> ahead(kTextOutputFactor * n + kTextOutputSlack);
      guess_block(in.data(), n, known, &guessed, ahead.data());
      bool taken = false;
      got = take_guessed_block(&conversion, in.data(), n, guessed, ahead.data(), out.data(),
                               &taken);
      ++counts->guessed;
      if (taken) ++counts->taken;
    } else {
      got = conversion.convert(in.data(), n, out.data());
    }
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

/// The text of `file` converted with guesses, in groups of `group`
/// blocks of `block` bytes (convert_once()), started again as convert()
/// does.
inline std::string convert_guessing(const std::string& file, std::size_t block,
                                    std::size_t group, GuessCounts* counts = nullptr) {
  GuessCounts ignored;
  if (counts == nullptr) counts = &ignored;
  std::string text;
  TextCharset again;
  if (!convert_once(file, block, nullptr, false, &text, nullptr, &again, group, counts) &&
      !convert_once(file, block, &again, false, &text, nullptr, &again, group, counts))
    text = "(asked to start again twice)";
  return text;
}

}  // namespace text_test

#endif  // TESTS_TEXT_CONVERSION_SUPPORT_H_
