/*
 * Tests sift_record and the first-record checks through the std::string overload. The cases cover
 * header and data records, the three label modes, fields not found, repeated and empty items, case
 * folding, and carriage returns around the last tab. They also pin down name_ignores_case and the
 * notice text. Expected outputs are built from kExample, so each one shows which part of the
 * record is copied around the new fields.
 */
#include "colsift/record.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "platform/path.h"

namespace {

// The last tab is at position 8, so substr(9) is the Metadata text. The output is the record up to
// that tab, then each new field with its own leading tab, then the tab and the Metadata field.
const std::string kExample = "a.doc\t12\tAuthor: Ann; Last Printed: 2011-02-02; Pages: 3\n";

SiftSettings one_field(const std::string& text, LabelMode mode, bool ignore_case = false) {
  SiftSettings s;
  s.fields.push_back(FieldSpec{text, mode});
  s.ignore_case = ignore_case;
  return s;
}

// The line is taken by value because sift_record changes it in place.
std::string sift(const SiftSettings& settings, std::uint64_t index, std::string line,
                 std::size_t* crs = nullptr) {
  std::string out;
  const std::size_t n = sift_record(settings, index, &line, &out);
  if (crs != nullptr) *crs = n;
  return out;
}

TEST(SiftRecord, SplitMode) {
  struct Case {
    const char* what;
    SiftSettings settings;
    std::uint64_t index;
    std::string line;
    std::string want;
  };
  const LabelMode keep = LabelMode::kKeepLabel, colon = LabelMode::kAfterColon,
                  blank = LabelMode::kAfterColonBlank;
  // Not found: "a.doc\t12" gets " \t" and then "\tAuthor...", which gives "a.doc\t12 \t\t". With
  // no tab, meta is 0, so nothing comes before the new field and the whole line follows it
  // directly. For the empty string, the search runs 1→3, 3→3, 4→5, 5→5, then stops at 6 past the
  // end: each empty item adds "  " and moves on by one. A leading ';' makes an empty item. With X
  // on "A:;B", colon+2 is clamped to the item's end.
  const Case cases[] = {
      {"header names the new column", one_field("Last Printed:", keep), 0,
       "Name\tSize\tMetadata\n", "Name\tSize\tLast Printed:-Metadata\tMetadata\n"},
      {"label kept", one_field("Last Printed:", keep), 1, kExample,
       "a.doc\t12\tLast Printed: 2011-02-02\t" + kExample.substr(9)},
      {"after the colon", one_field("Last Printed:", colon), 1, kExample,
       "a.doc\t12\t 2011-02-02\t" + kExample.substr(9)},
      {"after colon and blank", one_field("Last Printed:", blank), 1, kExample,
       "a.doc\t12\t2011-02-02\t" + kExample.substr(9)},
      {"not found leaves a blank and an empty column", one_field("Title:", colon), 1, kExample,
       "a.doc\t12 \t\t" + kExample.substr(9)},
      {"searched from the last tab only", one_field("Author:", keep), 1,
       "Author: z\t5\tPages: 3\n", "Author: z\t5 \t\tPages: 3\n"},
      {"further occurrences keep their label", one_field("A:", colon), 1,
       "x\tA: 1; B: 2; A: 3\n", "x\t 1  A: 3\tA: 1; B: 2; A: 3\n"},
      {"no ';' takes the rest without the line end", one_field("A:", keep), 1,
       "x\tA: tail\n", "x\tA: tail\tA: tail\n"},
      {"record without tab gets the fields in front", one_field("Author:", colon), 1,
       "Author: Ann\n", "\t AnnAuthor: Ann\n"},
      {"string beginning with ';' gives an empty field", one_field(";B", keep), 1,
       "x\tA;B1;B2\n", "x\t  \tA;B1;B2\n"},
      {"colon followed by ';' after colon and blank", one_field("A:", blank), 1,
       "x\tA:;B\n", "x\t\tA:;B\n"},
      {"colon beyond the item is not used", one_field("A", colon), 1, "x\tA; B: 2\n",
       "x\tA\tA; B: 2\n"},
      {"empty string walks every item", one_field("", keep), 1, "x\ta;b\n",
       "x\t\ta    b  \ta;b\n"},
      {"first search ignores case, further ones do not", one_field("author:", colon, true), 1,
       "x\tAuthor: Ann; author: Bob; Author: Cy\n",
       "x\t Ann  author: Bob\tAuthor: Ann; author: Bob; Author: Cy\n"},
      {"case-sensitive search", one_field("author:", colon), 1,
       "x\tAuthor: Ann; author: Bob; Author: Cy\n",
       "x\t Bob\tAuthor: Ann; author: Bob; Author: Cy\n"},
      {"last record without line end", one_field("A:", keep), 1, "x\tA: 1", "x\tA: 1\tA: 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(sift(c.settings, c.index, c.line), c.want) << c.what;
}

TEST(SiftRecord, FieldsKeepTheirOrder) {
  SiftSettings s;
  s.fields = {{"Pages:", LabelMode::kAfterColonBlank}, {"Title:", LabelMode::kKeepLabel},
              {"Author:", LabelMode::kAfterColonBlank}};
  EXPECT_EQ(sift(s, 0, "Name\tMetadata\n"),
            "Name\tPages:-Metadata\tTitle:-Metadata\tAuthor:-Metadata\tMetadata\n");
  EXPECT_EQ(sift(s, 1, "a\tAuthor: Ann; Pages: 3\n"),
            "a\t3 \t\tAnn\tAuthor: Ann; Pages: 3\n");
}

// In "a\r\tb\r\tM\rx\n" the last tab is at 5, so blanking starts at 4: the CRs at 4 and 7 are
// blanked, and the one at 1 stays.
TEST(SiftRecord, CarriageReturnsFromBeforeTheLastTab) {
  // The CR just before the last tab is blanked, the one further left stays.
  const std::string line = "a\r\tb\r\tM\rx\n";
  std::size_t crs = 0;
  EXPECT_EQ(sift(SiftSettings(), 1, line, &crs), "a\r\tb \tM x\n");
  EXPECT_EQ(crs, 2u);
  EXPECT_EQ(sift(SiftSettings(), 1, "M\rx\r\n", &crs), "M x \n");
  EXPECT_EQ(crs, 2u);

  // A blanked CR no longer ends the item it stood in.
  EXPECT_EQ(sift(one_field("A:", LabelMode::kKeepLabel), 1, "x\tA: 1\r2;B\n", &crs),
            "x\tA: 1 2\tA: 1 2;B\n");
  EXPECT_EQ(crs, 1u);
}

// Carriage returns are found 16 bytes at a time, the rest byte by byte:
// one, two or a run of them at every position of metadata fields of every
// length around those blocks are blanked and counted, in both modes.
TEST(SiftRecord, CarriageReturnsAtEveryPositionOfTheScan) {
  SiftSettings cr_only;
  cr_only.cr_only = true;
  for (std::size_t length = 1; length <= 70; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const std::size_t run : {1, 2, 17}) {
        std::string meta(length, 'm');
        std::string blanked = meta;
        std::size_t want = 0;
        for (std::size_t k = at; k < length && k < at + run; ++k, ++want) {
          meta[k] = '\r';
          blanked[k] = ' ';
        }
        // The last tab is at 4, so blanking starts at 'e' of "name", and every CR in meta is
        // counted.
        const std::string line = "name\t" + meta + "\n";
        const std::string out = "name\t" + blanked + "\n";
        std::size_t crs = 0;
        ASSERT_EQ(sift(SiftSettings(), 1, line, &crs), out) << length << " " << at << " " << run;
        ASSERT_EQ(crs, want) << length << " " << at << " " << run;
        // In cr_only mode the whole record is blanked, so a CR before any tab also becomes a
        // blank.
        ASSERT_EQ(sift(cr_only, 1, "\r" + line), " " + out) << length << " " << at << " " << run;
      }
    }
  }
}

// All three CRs are blanked and the field is ignored. The count comes back as 0, and the preset 7
// shows it is overwritten.
TEST(SiftRecord, CarriageReturnOnlyMode) {
  SiftSettings s = one_field("A:", LabelMode::kKeepLabel);
  s.cr_only = true;
  std::size_t crs = 7;
  EXPECT_EQ(sift(s, 0, "a\r\tb\r\tA:\rx\n", &crs), "a \tb \tA: x\n");
  EXPECT_EQ(crs, 0u);
}

// The scan runs from size-3 down to position 1, so a quote at position 0 or among the last two
// characters is never tested. In "a,\"b\n" the start is 2, where the quote follows the comma.
TEST(FirstRecord, CsvTest) {
  struct Case {
    const char* what;
    std::string line;
    bool csv;
  };
  const Case cases[] = {
      {"quoted column names", "\"Name\",\"Size\"\n", true},
      {"comma quote in a column name", "Name\tSize,\"x\tMetadata\n", true},
      {"quote among the last two characters", "Name\tSize,\"\n", false},
      {"just outside the last two", "a,\"b\n", true},
      {"quote at position 0", "\"a\tb\n", false},
      {"tabs only", "Name\tSize\tMetadata\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(looks_like_csv(c.line), c.csv) << c.what;
}

// The scan has the same range as in the CSV check: "Na\tme\n" is scanned from 3 and finds the tab
// at 2, while "Name\t\n" starts at 3, before its tab at 4.
TEST(FirstRecord, TabTest) {
  struct Case {
    const char* what;
    std::string line;
    bool usable;
  };
  const Case cases[] = {
      {"header", "Name\tSize\tMetadata\n", true},
      {"tab at position 0 only", "\tName\n", false},
      {"tab among the last two", "Name\t\n", false},
      {"tab as last character without line end", "Name\t", false},
      {"tab third from the end", "Na\tme\n", true},
      {"no tab", "Name Size\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(has_usable_tab(c.line), c.usable) << c.what;
}

// The extension is left out, so "colsift.EXE" stays case-sensitive. Digits and punctuation do not
// count, and neither do directory names.
TEST(NameIgnoresCase, TheFileNamePartWithoutExtensionDecides) {
  const std::string sep(1, platform::kPathSep);
  struct Case {
    std::string argv0;
    bool ignore;
  };
  const Case cases[] = {
      {sep + "usr" + sep + "bin" + sep + "colsift", false},
      {sep + "opt" + sep + "COLSIFT", true},
      {"COLSIFT.exe", true},
      {"colsift.EXE", false},
      {sep + "lower" + sep + "COL-SIFT_2", true},
      {"." + sep + "ColSift", false},
  };
  for (const Case& c : cases) EXPECT_EQ(name_ignores_case(c.argv0), c.ignore) << c.argv0;
}

// The cases include numbers wider than six digits and UINT64_MAX, which has twenty digits, the
// size of the digit buffer.
TEST(FormatCrNotice, TheTextOfPrintf) {
  for (const std::uint64_t record : {std::uint64_t{1}, std::uint64_t{42}, std::uint64_t{999999},
                                     std::uint64_t{1000000}, std::uint64_t{4294967296},
                                     UINT64_MAX}) {
    char want[64];
    std::snprintf(want, sizeof want, "<CR> found in record %6" PRIu64 "\n", record);
    char got[kCrNoticeSize];
    EXPECT_EQ(std::string(got, format_cr_notice(record, got)), want) << record;
  }
}

}  // namespace
