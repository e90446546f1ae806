// The runs of plain text found 32 bytes at a time (and copied as they are
// looked at) against the byte loop: a byte of every kind at every position
// of two windows, alone and after a blank (whose fate the byte after it
// decides), with the run starting at, before and on it, and the piece
// ending at, just past and well past it.
#include "striptag/text/text_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

using text_scan::run_end_portable;

// Every byte that stops a run in some state, control bytes that stop in
// none (the wide scan looks at them again), a letter, high bytes and the
// blank.
const unsigned char kBytes[] = {' ', '\t', '\n', '\v', '\f', '\r', 0,    0x01, 0x08, 0x0E,
                                0x1F, 0xC2, 0xA0, '<', '&',  ']',  'a', 0x80, 0xFF};

template <unsigned char kExtra1, unsigned char kExtra2>
void expect_runs_of_the_byte_loop() {
  const text_scan::Stops& stops = text_scan::kStopsOf<kExtra1, kExtra2>;
  // Letters alone, and words of two letters with single blanks between.
  const std::string texts[] = {std::string(100, 'x'), [] {
                                 std::string s;
                                 while (s.size() < 100) s += "ab ";
                                 return s.substr(0, 100);
                               }()};
  for (const std::string& text : texts) {
    for (std::size_t at = 0; at < 70; ++at) {
      for (const unsigned char byte : kBytes) {
        for (const bool after_blank : {false, true}) {
          std::vector<unsigned char> page(text.begin(), text.end());
          page[at] = after_blank ? ' ' : byte;
          if (after_blank) page[at + 1] = byte;
          for (const std::size_t start : {std::size_t{0}, std::size_t{1}, at}) {
            for (const std::size_t length : {at + 1, at + 2, at + 3, std::size_t{33},
                                             std::size_t{64}, std::size_t{65}, page.size()}) {
              if (start >= length || length > page.size()) continue;
              const unsigned char* begin = page.data() + start;
              const unsigned char* end = page.data() + length;
              const auto wide = text_scan::run_end<kExtra1, kExtra2>(begin, end) - page.data();
              const auto bytewise = run_end_portable(begin, begin, end, stops) - page.data();
              const std::string where = "byte " + std::to_string(byte) + " at " +
                                        std::to_string(at) +
                                        (after_blank ? " after a blank" : "") + ", run from " +
                                        std::to_string(start) + ", piece of " +
                                        std::to_string(length) + " in \"" + text + "\"";
              ASSERT_EQ(wide, bytewise) << where;
              // The copying scan: the same end, the run's bytes in place,
              // nothing written past its slack.
              std::vector<unsigned char> out(page.size() + text_scan::kCopySlack + 16, '#');
              const auto copied =
                  text_scan::copy_run<kExtra1, kExtra2>(begin, end, out.data()) - page.data();
              ASSERT_EQ(copied, bytewise) << where;
              const std::size_t n = static_cast<std::size_t>(copied) - start;
              ASSERT_TRUE(std::equal(begin, begin + n, out.begin())) << where;
              ASSERT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(
                                                        n + text_scan::kCopySlack),
                                      out.end(), [](unsigned char c) { return c == '#'; }))
                  << where;
            }
          }
        }
      }
    }
  }
}

TEST(TextScan, RunsMatchTheByteLoopInEveryState) {
  expect_runs_of_the_byte_loop<'<', '&'>();  // markup
  expect_runs_of_the_byte_loop<'<', 0>();    // raw text
  expect_runs_of_the_byte_loop<']', 0>();    // CDATA
  expect_runs_of_the_byte_loop<0, 0>();      // plain text
}

// What a run is, on the byte loop that the wide scan must match.
TEST(TextScan, ARunKeepsSingleBlanksBetweenPlainBytes) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t end;
  } const cases[] = {
      {"words with single blanks", "ab cd ef<", 8},
      {"two blanks end it", "ab  cd", 2},
      {"a blank before a line end ends it", "ab \r\ncd", 2},
      {"a blank before a reference ends it", "ab &amp;", 2},
      {"a blank cannot begin it", " ab", 0},
      {"a blank at the piece's end ends it", "ab ", 2},
      {"a no-break space ends it", "ab\xC2\xA0", 2},
      {"other bytes from 0x80 do not", "caf\xC3\xA9 \xE6\x97\xA5<", 9},
  };
  const text_scan::Stops& stops = text_scan::kStopsOf<'<', '&'>;
  for (const Case& c : cases) {
    const auto* p = reinterpret_cast<const unsigned char*>(c.text.data());
    EXPECT_EQ(static_cast<std::size_t>(run_end_portable(p, p, p + c.text.size(), stops) - p), c.end)
        << c.what;
  }
}

}  // namespace
