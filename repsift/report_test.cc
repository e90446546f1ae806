/*
 * Checks the repsift rules: sift_line through its string overload against exact expected bytes,
 * read_strings_file through temporary files, and the kMaxRequests cap on command-line items.
 */
#include "repsift/report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Starts from an empty string so each result holds only what one line produced.
std::string sift(const std::vector<std::string>& requests, bool all_mode,
                 const std::string& line) {
  std::string out;
  sift_line(requests, all_mode, line, &out);
  return out;
}

TEST(SiftLine, RequestedItems) {
  const std::vector<std::string> title_pages = {"title", "pages"};
  struct Case {
    const char* what;
    std::vector<std::string> requests;
    std::string line;
    std::string want;
  };
  // With an empty request find_folded returns 0, so the item runs from the line's start to its
  // first "<br>". A line whose requests are all missing still ends with its line end.
  const Case cases[] = {
      {"bold line", title_pages, "<b>Metadata:</b> Author: Ann<br>Title: Report<br>Pages: 3<br>\n",
       "<B>Metadata:</B> Title: Report<br><B>Metadata:</B> Pages: 3<br>\n"},
      {"plain line", title_pages, "Metadata: Author: Ann<br>Pages: 3<br>\n",
       "Metadata: Pages: 3<br>\n"},
      {"bold line in capitals", title_pages, "<B>METADATA:</B> Pages: 3<br>\n",
       "<B>Metadata:</B> Pages: 3<br>\n"},
      {"items in request order", {"pages", "author"}, "Metadata: Author: Ann<br>Pages: 3<br>\n",
       "Metadata: Pages: 3<br>Metadata: Author: Ann<br>\n"},
      {"nothing found gives an empty line", {"Title"}, "METADATA: Author: Ann<BR>\n", "\n"},
      {"only the first occurrence", {"Author"}, "Metadata: Author: A<br>Author: B<br>\n",
       "Metadata: Author: A<br>\n"},
      {"marker case ignored", {"Author"}, "Metadata: Author: A<BR>x\n",
       "Metadata: Author: A<BR>\n"},
      {"no <br> after it: to the end of the line", {"Pages"},
       "Metadata: Author: Ann<br>Pages: 3\n", "Metadata: Pages: 3\n"},
      {"no <br> and no line end", {"Pages"}, "Metadata: Pages: 3",
       "Metadata: Pages: 3\n"},
      {"the label itself matches", {"Metadata"}, "Metadata: Author: Ann<br>\n",
       "Metadata: Metadata: Author: Ann<br>\n"},
      {"empty string: the line's beginning", {""}, "<b>Metadata:</b> A: 1<br>B: 2<br>\n",
       "<B>Metadata:</B> <b>Metadata:</b> A: 1<br>\n"},
      {"lower-case --all is a string", {"--all"}, "Metadata: A: 1<br>\n", "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(sift(c.requests, false, c.line), c.want) << c.what;
}

TEST(SiftLine, OtherLinesUnchanged) {
  // Each fails the metadata test: a leading space, no colon after the label, a "Metadata: *"
  // label, a bold tag not followed by "Metadata:</b>", or fewer than nine bytes.
  const std::vector<std::string> lines = {
      "<p>Name: a.doc</p>\n",
      " Metadata: Author: Ann<br>\n",
      "Metadata Author<br>\n",
      "METADATA: * no metadata\n",
      "metadata: *<br>\n",
      "<b>Metadata</b> x<br>\n",
      "<bR>Metadata: Author: Ann\n",
      "Meta\n",
      "last line without line end",
  };
  for (const std::string& line : lines) {
    EXPECT_EQ(sift({"Author"}, false, line), line) << line;
    // All mode with no requests must pass these lines through too.
    EXPECT_EQ(sift({}, true, line), line) << line;
  }
}

TEST(SiftLine, AllMode) {
  struct Case {
    const char* what;
    std::string line;
    std::string want;
  };
  // The item scan starts just past the first "Metadata:". That is 9 in a plain line, keeping the
  // space, and 12 in a bold one, keeping "</b>". Text after the last "<BR>" is dropped.
  const Case cases[] = {
      {"plain line", "Metadata: Author: Ann<br>Pages: 3<br>\n",
       "Metadata:  Author: Ann<BR>\nMetadata: Pages: 3<BR>\n\n"},
      {"bold line keeps the rest of its label", "<b>Metadata:</b> A: 1<BR>B: 2\n",
       "Metadata: </b> A: 1<BR>\n\n"},
      {"no <BR> gives only the empty line", "Metadata: Author: Ann\n", "\n"},
  };
  // The request list is ignored in all mode.
  for (const Case& c : cases) EXPECT_EQ(sift({"--ALL"}, true, c.line), c.want) << c.what;
}

std::vector<std::string> read_strings(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  std::vector<std::string> strings;
  if (f == nullptr) return strings;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  // Rewound so the reader sees the written bytes from the start.
  std::rewind(f);
  EXPECT_TRUE(read_strings_file(f, &strings));
  std::fclose(f);
  return strings;
}

TEST(ReadStringsFile, LinesTakenAsTheyAre) {
  const std::vector<std::string> want = {"Title", "", " Pages: ", "x", "last"};
  // Only line ends are removed: CR LF goes, an empty line stays an empty string, spaces stay, and
  // a last line without a line end is kept.
  EXPECT_EQ(read_strings("Title\r\n\r\n Pages: \nx\nlast"), want);
}

TEST(ReadStringsFile, PiecesAndLimit) {
  // A 300-byte line is taken in pieces of 254 and 46.
  const auto pieces = read_strings(std::string(300, 'a') + "\n");
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].size(), 254u);
  EXPECT_EQ(pieces[1].size(), 46u);

  std::string many;
  // Of 100 strings the reading stops at the 80th, s79.
  for (int i = 0; i < 100; ++i) many += "s" + std::to_string(i) + "\n";
  const auto strings = read_strings(many);
  ASSERT_EQ(strings.size(), kMaxRequests);
  EXPECT_EQ(strings.back(), "s79");
}

TEST(RequestsFromArgs, AtMost80) {
  EXPECT_EQ(requests_from_args({"a", "b"}), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(requests_from_args(std::vector<std::string>(90, "s")).size(), kMaxRequests);
}

}  // namespace
