// Reference names read a character at a time against the searches of the
// whole table: every name of the table (and it cut short or run on), and
// many made-up names from the letters that names are made of.
#include "striptag/text/char_refs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Feeds `text` to a ReferenceMatch as the tokenizer does (while some name
// begins with what was read), checking each step against the searches.
void expect_match_of_the_searches(const std::string& text) {
  ReferenceMatch match;
  match.reset();
  for (std::size_t i = 0; i < text.size() && i < kLongestReferenceName; ++i) {
    const bool begins = begins_reference_name(text.data(), i + 1);
    ASSERT_EQ(match.add(text[i]), begins) << "\"" << text << "\", character " << i;
    if (!begins) break;
    ASSERT_EQ(match.length(), i + 1);
  }
  EXPECT_EQ(match.longest(), longest_reference(text.data(), match.length())) << "\"" << text << "\"";
}

TEST(ReferenceMatch, AnswersAsTheSearchesOfTheWholeTable) {
  for (std::size_t i = 0; i < kNamedReferenceCount; ++i) {
    const std::string name(kNamedReferences[i].name, kNamedReferences[i].length);
    expect_match_of_the_searches(name);
    expect_match_of_the_searches(name + "x;");
    expect_match_of_the_searches(name.substr(0, name.size() - 1) + "Z");
  }
  const std::string letters = "aAeEilmnNotTpq;1#xgGr";
  std::mt19937 rng(5);
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (std::size_t k = rng() % 12 + 1; k > 0; --k) text += letters[rng() % letters.size()];
    expect_match_of_the_searches(text);
  }
}

TEST(ReferenceMatch, ResetForgetsWhatWasRead) {
  ReferenceMatch match;
  match.reset();
  ASSERT_TRUE(match.add('a'));
  ASSERT_TRUE(match.add('m'));
  ASSERT_TRUE(match.add('p'));
  ASSERT_NE(match.longest(), nullptr);
  match.reset();
  EXPECT_EQ(match.length(), 0u);
  EXPECT_EQ(match.longest(), nullptr);
  EXPECT_FALSE(match.add(';'));  // no name begins with ';'
  EXPECT_TRUE(match.add('l'));
}

}  // namespace
