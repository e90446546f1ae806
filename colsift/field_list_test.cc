/*
 * Tests the field-list rules: the 6-character minimum with the line end counted, the X and x
 * markers, the 254-character pieces of long lines, the cap of kMaxFields entries, and the dash
 * item that switches to carriage-return removal. File cases go through a temporary file, so
 * read_field_file reads real stream input.
 */
#include "colsift/field_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(ParseFieldLine, MarkersLengthsAndLineEnds) {
  struct Case {
    const char* what;
    std::string piece;
    bool taken;
    std::string text;
    LabelMode mode;
  };
  // "Date:\n" is 6 characters and is taken, while "Date:" without a line end is 5 and is not.
  // "Index" shows that a label ending in x is cut and switched to kAfterColonBlank.
  const Case cases[] = {
      {"five characters of text are enough", "Date:\n", true, "Date:", LabelMode::kKeepLabel},
      {"four are not", "Date\n", false, "", LabelMode::kKeepLabel},
      {"X marker", "Last Accessed:X\n", true, "Last Accessed:", LabelMode::kAfterColon},
      {"x marker", "Last Accessed:x\n", true, "Last Accessed:", LabelMode::kAfterColonBlank},
      {"a label ending in x loses it", "Index\n", true, "Inde", LabelMode::kAfterColonBlank},
      {"blanks are part of the string", " Pages: \n", true, " Pages: ", LabelMode::kKeepLabel},
      {"last line without line end, whole", "Title:X", true, "Title:", LabelMode::kAfterColon},
      {"without line end five are too few", "Date:", false, "", LabelMode::kKeepLabel},
      {"empty line", "\n", false, "", LabelMode::kKeepLabel},
  };
  for (const Case& c : cases) {
    FieldSpec spec;
    ASSERT_EQ(parse_field_line(c.piece, &spec), c.taken) << c.what;
    if (!c.taken) continue;
    EXPECT_EQ(spec.text, c.text) << c.what;
    EXPECT_EQ(spec.label_mode, c.mode) << c.what;
  }
}

// The bytes are written to a temporary file, which is rewound so reading starts at its beginning.
// If no file can be made, the empty result makes the caller's size assertion fail.
std::vector<FieldSpec> read_fields(const std::string& bytes) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  std::vector<FieldSpec> fields;
  if (f == nullptr) return fields;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  EXPECT_TRUE(read_field_file(f, &fields));
  std::fclose(f);
  return fields;
}

// The CRLF line ends do not reach the texts. "Date\r\n" gives no entry, and the last line, without
// a line end, is still taken.
TEST(ReadFieldFile, HelpExampleWithWindowsLineEnds) {
  const auto fields =
      read_fields("Creation Time:\r\nDriveLetter:\r\nLast Accessed:X\r\nDate\r\nLast Printed:");
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].text, "Creation Time:");
  EXPECT_EQ(fields[1].text, "DriveLetter:");
  EXPECT_EQ(fields[2].text, "Last Accessed:");
  EXPECT_EQ(fields[2].label_mode, LabelMode::kAfterColon);
  EXPECT_EQ(fields[3].text, "Last Printed:");
  EXPECT_EQ(fields[3].label_mode, LabelMode::kKeepLabel);
}

// 300 characters and a newline come as a 254-character piece and a 46-character piece with the
// line end. Both reach the 6-character minimum.
TEST(ReadFieldFile, LongLinesComeInPiecesOf254) {
  const std::string long_line(300, 'L');
  const auto fields = read_fields(long_line + "\n");
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_EQ(fields[0].text, std::string(254, 'L'));
  EXPECT_EQ(fields[1].text, std::string(46, 'L'));
}

// Entries Label0 to Label255 are kept, so the last one is Label255:.
TEST(ReadFieldFile, StopsAfter256Entries) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += "Label" + std::to_string(i) + ":\n";
  const auto fields = read_fields(bytes);
  ASSERT_EQ(fields.size(), kMaxFields);
  EXPECT_EQ(fields.back().text, "Label255:");
}

TEST(FieldsFromArgs, StringsAndTheCarriageReturnSwitch) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool cr_only;
    std::size_t count;
  };
  const Case cases[] = {
      {"strings", {"Author:", "Last Printed:"}, false, 2},
      {"a single minus", {"-"}, true, 0},
      {"a later dash item", {"Author:", "-z", "Pages:"}, true, 1},
      {"empty string is a string", {""}, false, 1},
  };
  for (const Case& c : cases) {
    std::vector<FieldSpec> fields;
    EXPECT_EQ(fields_from_args(c.args, &fields), c.cr_only) << c.what;
    EXPECT_EQ(fields.size(), c.count) << c.what;
    for (const FieldSpec& f : fields) EXPECT_EQ(f.label_mode, LabelMode::kAfterColon) << c.what;
  }
}

// With 256 items before the "-", the dash is never reached, so carriage-return removal is not
// chosen.
TEST(FieldsFromArgs, At256TheRestIsIgnored) {
  std::vector<std::string> args(256, "A:");
  args.push_back("-");
  std::vector<FieldSpec> fields;
  EXPECT_FALSE(fields_from_args(args, &fields));
  EXPECT_EQ(fields.size(), kMaxFields);
}

}  // namespace
