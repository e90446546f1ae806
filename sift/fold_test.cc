#include "sift/fold.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

constexpr std::size_t npos = std::string_view::npos;

TEST(FoldUpper, OnlyAsciiLowerCaseLettersChange) {
  for (int c = 0; c < 256; ++c) {
    const int want = (c >= 'a' && c <= 'z') ? c - 32 : c;
    EXPECT_EQ(fold_upper(static_cast<unsigned char>(c)), want) << "byte " << c;
  }
}

TEST(FindFolded, Cases) {
  struct Case {
    const char* what;
    std::string text;
    std::string needle;
    std::size_t from;
    std::size_t want;
  };
  const Case cases[] = {
      {"case ignored", "Author: Ann; Last Printed: x", "last printed:", 0, 13},
      {"needle in capitals", "author: ann", "AUTHOR:", 0, 0},
      {"match at the very end", "abcXYZ", "xyz", 0, 3},
      {"search starts at from", "ab;ab;ab", "AB", 1, 3},
      {"no match", "Author: Ann", "Pages", 0, npos},
      {"needle longer than the rest", "abc", "bcd", 1, npos},
      {"empty needle matches at from", "abc", "", 2, 2},
      {"empty needle at the end", "abc", "", 3, 3},
      {"from past the end", "abc", "", 4, npos},
      {"high bytes compared exactly", "\xe4\xf6", "\xc4\xd6", 0, npos},
      {"high bytes equal", "x\xe4y", "\xe4Y", 0, 1},
      {"punctuation not folded", "a[b", "A{", 0, npos},
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_folded(c.text, c.needle, c.from), c.want) << c.what;
}

// find_folded the slow way: every start compared byte by byte.
std::size_t find_folded_plainly(const std::string& text, const std::string& needle,
                                std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && fold_upper(static_cast<unsigned char>(text[i + k])) ==
                                    fold_upper(static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == needle.size()) return i;
  }
  return npos;
}

TEST(FindFolded, AgreesWithAPlainSearch) {
  // Letters in both cases beside the bytes that differ from them only in
  // bit 0x20 ('@' and '`', '[' and '{'), markers and high bytes; texts of
  // up to 40 bytes, so that matches fall on every offset of an 8-byte word.
  const std::string alphabet = "aAbBrR<>@`[{\xe1\xc1;";
  std::mt19937 rng(11);
  const auto random_text = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(rng() % 41);
    const std::string needle = random_text(rng() % 6);
    const std::size_t from = rng() % (text.size() + 2);
    ASSERT_EQ(find_folded(text, needle, from), find_folded_plainly(text, needle, from))
        << "text \"" << text << "\" needle \"" << needle << "\" from " << from;
  }
}

// The searches test 32 starts at a time, then the last 32 starts again,
// then 8 at a time, then one by one: a needle (in its own case or the
// other) at every position of texts of every length around those windows,
// with decoys before it that share only its first byte or its first two,
// searched from every position up to it.
TEST(FindFolded, AgreesWithAPlainSearchAtEveryPositionOfTheWindows) {
  const auto other_case = [](std::string s) {
    for (char& c : s) {
      if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') c = static_cast<char>(c ^ 0x20);
    }
    return s;
  };
  for (const std::string needle : {"Ab", "aB:", "<bR>", "last printed:"}) {
    const std::string decoys[] = {needle.substr(0, 1) + "\x01.", needle.substr(0, 2) + "\x01"};
    for (std::size_t length = needle.size(); length <= 100; ++length) {
      for (std::size_t at = 0; at + needle.size() <= length; ++at) {
        std::string text(length, '.');
        for (std::size_t d = 0; d + 3 <= at; d += 5) text.replace(d, 3, decoys[(d / 5) % 2]);
        text.replace(at, needle.size(), at % 2 == 0 ? needle : other_case(needle));
        for (std::size_t from = 0; from <= at + 1; from += (from < 40 ? 1 : 7)) {
          ASSERT_EQ(find_folded(text, needle, from), find_folded_plainly(text, needle, from))
              << "text \"" << text << "\" needle \"" << needle << "\" from " << from;
          ASSERT_EQ(find_exact(text, needle, from), std::string_view(text).find(needle, from))
              << "text \"" << text << "\" needle \"" << needle << "\" from " << from;
        }
      }
    }
  }
}

TEST(FindExact, AgreesWithStringFindOnRandomTexts) {
  const std::string alphabet = "aAbB<>;:\xe1\xc1";
  std::mt19937 rng(12);
  const auto random_text = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string text = random_text(rng() % 150);
    const std::string needle = random_text(rng() % 5);
    const std::size_t from = rng() % (text.size() + 2);
    const std::size_t want = from > text.size() ? npos : std::string_view(text).find(needle, from);
    ASSERT_EQ(find_exact(text, needle, from), want)
        << "text \"" << text << "\" needle \"" << needle << "\" from " << from;
  }
}

TEST(FindExact, CaseMattersAndFromPastEndFails) {
  EXPECT_EQ(find_exact("Author: ann", "author:"), npos);
  EXPECT_EQ(find_exact("x;author:", "author:", 1), 2u);
  EXPECT_EQ(find_exact("abc", "", 3), 3u);
  EXPECT_EQ(find_exact("abc", "", 4), npos);
}

TEST(BeginsFolded, PrefixRules) {
  EXPECT_TRUE(begins_folded("<B>METADATA:</B> x", "<b>Metadata:</b>"));
  EXPECT_TRUE(begins_folded("metadata:", "Metadata:"));
  EXPECT_FALSE(begins_folded("Metadata", "Metadata:"));
  EXPECT_FALSE(begins_folded(" Metadata:", "Metadata:"));
}

}  // namespace
