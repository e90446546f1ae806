// colsift run as a user runs it: real files in a temporary directory, whole
// outputs compared byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
using e2e::nl;
using e2e::read_file;
using e2e::run;
using e2e::write_file;

// Each test gets its own TempDir in dir_, and it is removed with the fixture, so files from one
// test never reach another. The runs show where the output goes: beside the input, under the
// input's stem plus "_tmp" and its extension. So list.txt gives list_tmp.txt, and "list" with no
// extension gives list_tmp.
class ColsiftTest : public ::testing::Test {
 protected:
  // Writes `bytes` as dir/name and returns its path.
  std::string input(const std::string& name, const std::string& bytes) {
    // TempDir::operator/ yields a std::string. write_file truncates, so calling input again with
    // the same name, as the loops below do, replaces the earlier contents.
    const std::string path = dir_ / name;
    write_file(path, bytes);
    return path;
  }
  e2e::RunResult colsift(const std::vector<std::string>& args,
                         const e2e::RunOptions& o = e2e::RunOptions()) {
    // COLSIFT_EXE comes from the build. run quotes each argument and, on a Windows target, turns
    // host paths into the form the program sees.
    return run(COLSIFT_EXE, args, o);
  }

  // The console lines of a run up to the field list.
  std::string opened(const std::string& in, const std::string& out) {
    // Paths appear as the program prints them: on a Windows target "/tmp/d/list.txt" becomes
    // "Z:\tmp\d\list.txt". The text still uses bare "\n", so callers pass the whole expectation
    // through nl once.
    return "\nInput opened " + e2e::target_path(in) + "\nOutput file  " + e2e::target_path(out) +
           "\n\n";
  }

  e2e::TempDir dir_;
};

// The header ends in CR LF, as the lists the program reads do. Its last column is Metadata, and
// the refused-input cases show that the program looks for that name in the first record.
const std::string kHeader = "Name\tSize\tMetadata\r\n";
// The Metadata value holds items separated by "; ", the shape in which the search strings are
// matched.
const std::string kRecord = "a.doc\t12\tAuthor: Ann; Last Printed: 2011-02-02; Pages: 3\r\n";

TEST_F(ColsiftTest, SplitsTheExampleRecord) {
  const std::string in = input("list.txt", kHeader + kRecord);
  // The new column is named after the string plus "-Metadata" and goes just before Metadata. Its
  // value is the text after the string up to the next ';', leading space kept. The count of 2
  // includes the header as record 1.
  const auto r = colsift({in, "Last Printed:"});
  EXPECT_EQ(r.exit_code, 0);
  // The progress text begins with "\r" so that each count overwrites the one before on a console;
  // only the last count ends in a line end.
  EXPECT_EQ(r.out, nl(opened(in, dir_ / "list_tmp.txt") + "\rProcessed        2 records\n"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(read_file(dir_ / "list_tmp.txt"),
            nl("Name\tSize\tLast Printed:-Metadata\tMetadata\n"
               "a.doc\t12\t 2011-02-02\tAuthor: Ann; Last Printed: 2011-02-02; Pages: 3\n"));
}

// An export list saved as Unicode is read in its own encoding and written
// back in it, mark first, so that a spreadsheet opens the output as it
// opened the input; the strings and field files match its text.
TEST_F(ColsiftTest, UnicodeListsAreSiftedInTheirOwnEncoding) {
  using e2e::utf16;
  // These marks go before the encoded text in each case and are expected unchanged at the start of
  // the output.
  const std::string le = "\xFF\xFE";
  const std::string be = "\xFE\xFF";
  const std::string u8 = "\xEF\xBB\xBF";
  // The lone "\r" inside the metadata is an embedded carriage return. In sifted it has become a
  // space, which with the space after it gives two spaces in a row.
  const std::string list = "Name\tSize\tMetadata\r\n"
                           "b\xC3\xA9.doc\t12\tAuthor: \xC3\x84nn\r Kim; Last Printed: 2011-02-02; "
                           "Pages: 3 \xF0\x9F\x98\x80\r\n";
  const std::string sifted = nl("Name\tSize\tLast Printed:-Metadata\tMetadata\n"
                                "b\xC3\xA9.doc\t12\t 2011-02-02\tAuthor: \xC3\x84nn  Kim; "
                                "Last Printed: 2011-02-02; Pages: 3 \xF0\x9F\x98\x80\n");
  // The notice counts the header as record 1 and right-aligns the number in six columns.
  const std::string cr_notice = nl("<CR> found in record      2\n");
  // A surrogate without its partner and an odd last byte are no text, but
  // evidence: both come out as they went in.
  const std::string odd_list = utf16("Name\tSize\tMetadata\r\na\t1\tTitle: x") +
                               std::string("\x00\xD8", 2) + utf16("; Last Printed: 2011\r\n") + "A";
  // nl is applied before utf16 here, so the expected line end is itself encoded in UTF-16 rather
  // than appended as single bytes.
  const std::string odd_sifted = utf16(nl("Name\tSize\tLast Printed:-Metadata\tMetadata\n")) +
                                 utf16("a\t1\t 2011\tTitle: x") + std::string("\x00\xD8", 2) +
                                 utf16("; Last Printed: 2011" + nl("\n")) + "A";
  // Every case runs the same list text; only the encoding, the source of the search string and the
  // expected stderr change. In the field-file cases the line "Last Printed:X" is read as "Last
  // Printed:", as the Reading line and the column name show.
  const struct {
    const char* what;
    std::string list;
    std::string fields;  // a field file, or empty: the string on the command line
    std::string output;
    std::string err;
  } cases[] = {
      {"UTF-16LE", le + utf16(list), "", le + utf16(sifted), cr_notice},
      {"UTF-16BE", be + utf16(list, true), "", be + utf16(sifted, true), cr_notice},
      {"UTF-16LE, field file in UTF-16BE", le + utf16(list), be + utf16("Last Printed:X\r\n", true),
       le + utf16(sifted), cr_notice},
      {"UTF-8 with its mark, field file too", u8 + list, u8 + "Last Printed:X\n", u8 + sifted,
       cr_notice},
      {"lone surrogate, odd last byte", le + odd_list, "", le + odd_sifted, ""},
  };
  // Every case writes list.txt again in dir_, and each run overwrites the list_tmp.txt of the case
  // before.
  for (const auto& c : cases) {
    const std::string in = input("list.txt", c.list);
    std::vector<std::string> args = {in, "Last Printed:"};
    std::string listed;
    // An empty fields member keeps the string on the command line. Otherwise the second argument
    // becomes the field file's path, and its console lines are expected between the opened lines
    // and the count.
    if (!c.fields.empty()) {
      args[1] = input("fields.txt", c.fields);
      listed = "\n" + e2e::target_path(args[1]) + " contains\n\nReading Last Printed:\n";
    }
    const auto r = colsift(args);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.out, nl(opened(in, dir_ / "list_tmp.txt") + listed + "\rProcessed        2 records\n"))
        << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(read_file(dir_ / "list_tmp.txt"), c.output) << c.what;
  }
}

// The samples are copied into dir_ so that the output, written beside the input, lands in the
// temporary directory and not in SAMPLES_DIR.
TEST_F(ColsiftTest, SampleExportListWithFieldFile) {
  const std::string in = dir_ / "export_list.txt";
  const std::string fields = dir_ / "fields.txt";
  fs::copy_file(SAMPLES_DIR "/export_list.txt", in);
  fs::copy_file(SAMPLES_DIR "/fields.txt", fields);
  const auto r = colsift({in, fields});
  EXPECT_EQ(r.exit_code, 0);
  // Each string of the field file is announced in the file's order, and seven records are counted,
  // header included.
  EXPECT_EQ(r.out, nl(opened(in, dir_ / "export_list_tmp.txt") + "\n" + e2e::target_path(fields) +
                      " contains\n\n"
                      "Reading Creation Time:\nReading DriveLetter:\nReading Last Accessed:\n"
                      "Reading Last Printed:\nReading Author:\n"
                      "\rProcessed        7 records\n"));
  // The embedded carriage return of record 3 (the empty line between does
  // not count) is blanked and reported; the CR LF line ends are not.
  EXPECT_EQ(r.err, nl("<CR> found in record      3\n"));
  // The new columns follow the field file's order, all before Metadata.
  const std::string head = "\tCreation Time:-Metadata\tDriveLetter:-Metadata"
                           "\tLast Accessed:-Metadata\tLast Printed:-Metadata\tAuthor:-Metadata";
  // The rows are compared whole, so any change in column order or in the spacing the program
  // leaves where an item is absent fails here. empty.txt, with an empty Metadata value, still
  // gives a row.
  EXPECT_EQ(
      read_file(dir_ / "export_list_tmp.txt"),
      nl("Name\tPath\tSize\tCreated" + head + "\tMetadata\n"
         "budget.xls\t\\Users\\kim\\Documents\t24576\t2011-03-04 09:12 \t \t \t"
         "\t2011-02-02 14:00\tAuthor: K. Moss"
         "\tAuthor: K. Moss; Company: Northwind Supply; Last Printed: 2011-02-02 14:00; "
         "Last Saved By: K. Moss; Pages: 3\n"
         "memo.doc\t\\Users\\jay\\Documents\t31744\t2010-11-30 16:45 \t \t \t"
         "\t2010-12-01 08:30\tAuthor: J. Reyes"
         "\tAuthor: J. Reyes; Title: Quarterly review; Last Printed: 2010-12-01 08:30; "
         "Last Saved By: K. Moss\n"
         "notes.doc\t\\Users\\jay\\Desktop\t19456\t2011-01-20 10:02 \t \t \t \t"
         "\tAuthor: J. Reyes  Author: K. Moss"
         "\tAuthor: J. Reyes; Author: K. Moss; Last Saved By: J. Reyes; Pages: 12\n"
         "quarter.lnk\t\\Users\\kim\\Recent\t1024\t2011-04-01 11:11"
         "\tCreation Time: 2011-01-05 10:00\tC\t 2011-04-01 11:11 \t \t"
         "\tTarget: C:\\Reports\\q1.doc; DriveLetter: C; Creation Time: 2011-01-05 10:00; "
         "Last Accessed: 2011-04-01 11:11\n"
         "photo.jpg\t\\Users\\kim\\Pictures\t482311\t2010-07-07 07:07"
         "\tCreation Time: 2010-07-07 07:07 \t \t \t \t"
         "\tMake: Acme; Model: A-100; Creation Time: 2010-07-07 07:07\n"
         "empty.txt\t\\Users\\kim\t0\t2011-05-05 05:05 \t \t \t \t \t\t\n"));
}

TEST_F(ColsiftTest, CarriageReturnOnlyMode) {
  const std::string in = input("list.txt", "Na\rme\tMetadata\r\na\r\tb\rc\r\n");
  // "-" as the second argument selects carriage-return-only mode. The string after it is not
  // searched, no column is added, and stderr stays empty although carriage returns are found.
  const auto r = colsift({in, "-", "Author:"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, nl(opened(in, dir_ / "list_tmp.txt") +
                      "Only removal of Carriage returns within record\n"
                      "\rProcessed        2 records\n"));
  EXPECT_EQ(r.err, "");
  // Every bare "\r" in a record, the header included, becomes a space: "Na\rme" gives "Na me" and
  // "a\r\tb\rc" gives "a \tb c". The "\r" before each "\n" belongs to the line end and is dropped.
  EXPECT_EQ(read_file(dir_ / "list_tmp.txt"), nl("Na me\tMetadata\na \tb c\n"));
}

TEST_F(ColsiftTest, ShortLinesDropAndCountsShowProgress) {
  // 1000 records with empty and one-character lines between them: the
  // short lines are neither written nor counted; a progress line every 200.
  std::string bytes = kHeader, want = "Name\tSize\tAuthor:-Metadata\tMetadata\n";
  // i runs from 1 to 999, so 999 records plus the header make 1000 counted lines. Each record also
  // brings an empty line and the one-character line "x", which must add nothing to the count or
  // the output.
  for (int i = 1; i < 1000; ++i) {
    bytes += "f" + std::to_string(i) + "\t1\tAuthor: A\r\n\r\nx\r\n";
    want += "f" + std::to_string(i) + "\t1\t A\tAuthor: A\n";
  }
  // With no extension the output is named list_tmp.
  const std::string in = input("list", bytes);
  const auto r = colsift({in, "Author:"});
  EXPECT_EQ(r.exit_code, 0);
  // The count is right-aligned in nine columns after "Processed", as "      200" and "     1000".
  // A line appears every 200 records, and the final one repeats the total with a thousands
  // separator, "    1,000", and ends the console line.
  EXPECT_EQ(r.out, nl(opened(in, dir_ / "list_tmp") +
                      "\rProcessed      200 records\rProcessed      400 records"
                      "\rProcessed      600 records\rProcessed      800 records"
                      "\rProcessed     1000 records\rProcessed    1,000 records\n"));
  EXPECT_EQ(read_file(dir_ / "list_tmp"), nl(want));
}

TEST_F(ColsiftTest, CarriageReturnNoticesKeepTheirPlace) {
  // The notices are written in batches; on one destination they still come
  // exactly where one write per notice puts them: after the progress lines
  // of the records before, before those of the records after. Record 301
  // alone has more notices than one batch holds.
  std::string bytes = kHeader;
  std::string want_list = "Name\tSize\tAuthor:-Metadata\tMetadata\n";
  std::string notices_only;
  std::string merged;
  for (int i = 1; i <= 450; ++i) {
    // Record i holds i % 3 carriage returns, 0 to 2, except i == 300, which holds 2500.
    const int crs = i == 300 ? 2500 : i % 3;
    std::string cr_items, blanked_items;
    for (int k = 0; k < crs; ++k) {
      cr_items += "\rx";
      blanked_items += " x";
    }
    // Each "\rx" added here becomes " x" in the output, in the new column and in Metadata alike.
    // For example "Author: A\rx\rx" gives " A x x" and "Author: A x x".
    bytes += "f" + std::to_string(i) + "\t1\tAuthor: A" + cr_items + "\r\n";
    want_list += "f" + std::to_string(i) + "\t1\t A" + blanked_items + "\tAuthor: A" +
                 blanked_items + "\n";
    // The header is record 1, so loop item i is record i + 1, and i == 300 is record 301.
    const std::string number = std::to_string(i + 1);
    for (int k = 0; k < crs; ++k) {
      // One notice per carriage return, its record number right-aligned in six columns, as in
      // "<CR> found in record    301".
      const std::string notice =
          "<CR> found in record " + std::string(6 - number.size(), ' ') + number + "\n";
      notices_only += notice;
      merged += notice;
    }
    // In the merged expectation a progress line follows the notices of the record that reaches a
    // multiple of 200: record 200 (i == 199) and record 400.
    if ((i + 1) % 200 == 0) merged += "\rProcessed      " + number + " records";
  }
  const std::string in = input("crs.txt", bytes);
  const std::string head = opened(in, dir_ / "crs_tmp.txt");
  // 451 lines are counted in all; below 1000 the total has no separator.
  const std::string end = "\rProcessed      451 records\n";

  e2e::RunOptions one_destination;
  // merge_streams sends stderr into the stdout file, so the order of notices and progress lines
  // becomes visible. The second run keeps the streams apart and checks each one alone.
  one_destination.merge_streams = true;
  const auto r = colsift({in, "Author:"}, one_destination);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, nl(head + merged + end));
  EXPECT_EQ(read_file(dir_ / "crs_tmp.txt"), nl(want_list));

  const auto apart = colsift({in, "Author:"});
  EXPECT_EQ(apart.exit_code, 0);
  EXPECT_EQ(apart.out, nl(head + "\rProcessed      200 records\rProcessed      400 records" + end));
  EXPECT_EQ(apart.err, nl(notices_only));
}

TEST_F(ColsiftTest, LongRecordsStayWhole) {
  // Items far beyond 32,000 characters are found, and the record is one row.
  const std::string filler(100000, 'z');
  const std::string in =
      input("long.txt", kHeader + "big.doc\t1\tNotes: " + filler + "; Pages: 7\r\n");
  const auto r = colsift({in, "Pages:"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir_ / "long_tmp.txt"),
            nl("Name\tSize\tPages:-Metadata\tMetadata\n"
               "big.doc\t1\t 7\tNotes: " + filler + "; Pages: 7\n"));
}

// The output is written in blocks on a thread of its own: over an earlier,
// longer output at its name, an output of several blocks and a short one
// each hold exactly their own rows.
TEST_F(ColsiftTest, AnEarlierOutputIsReplacedWhole) {
  // One expected row is 69 bytes with a bare "\n", so 30000 rows make about 2,070,000 bytes. That
  // is less than the 3 << 20 = 3,145,728 bytes written first at the output name, so any leftover
  // tail of 'o' would show in the comparison.
  const std::string row =
      "a.doc\t12\t 2011-02-02\tAuthor: Ann; Last Printed: 2011-02-02; Pages: 3\n";
  // 30000 records give an output of several blocks and 1 record a short one; both are written over
  // the same longer earlier file.
  for (const int records : {30000, 1}) {
    std::string bytes = kHeader;
    std::string want = "Name\tSize\tLast Printed:-Metadata\tMetadata\n";
    for (int i = 0; i < records; ++i) {
      bytes += kRecord;
      want += row;
    }
    const std::string in = input("list.txt", bytes);
    write_file(dir_ / "list_tmp.txt", std::string(3 << 20, 'o'));
    const auto r = colsift({in, "Last Printed:"});
    EXPECT_EQ(r.exit_code, 0) << records;
    EXPECT_EQ(read_file(dir_ / "list_tmp.txt"), nl(want)) << records;
  }
}

TEST_F(ColsiftTest, CaseRuleComesFromTheProgramName) {
  // A copy named in capitals ignores case in the first search of a string.
  const fs::path exe(COLSIFT_EXE);
  // The copy keeps the executable's extension, ".exe" for a Windows target and none natively, so
  // only the case of the name differs.
  const std::string upper = dir_ / ("COLSIFT" + exe.extension().string());
  fs::copy_file(exe, upper);
  const std::string in = input("list.txt", kHeader + kRecord);

  // Under the capital name "author:" matches "Author:", and the new column gets the author's
  // value.
  const auto folded = run(upper, {in, "author:"});
  EXPECT_EQ(folded.exit_code, 0);
  EXPECT_EQ(read_file(dir_ / "list_tmp.txt"),
            nl("Name\tSize\tauthor:-Metadata\tMetadata\n"
               "a.doc\t12\t Ann\tAuthor: Ann; Last Printed: 2011-02-02; Pages: 3\n"));

  // Under the program's own name the match is exact and "author:" is not found. The expected row
  // then has a space after the Size value and an empty new column.
  const auto exact = colsift({in, "author:"});
  EXPECT_EQ(exact.exit_code, 0);
  EXPECT_EQ(read_file(dir_ / "list_tmp.txt"),
            nl("Name\tSize\tauthor:-Metadata\tMetadata\n"
               "a.doc\t12 \t\tAuthor: Ann; Last Printed: 2011-02-02; Pages: 3\n"));
}

TEST_F(ColsiftTest, FieldFileNamedFirstIgnoresTheRest) {
  const std::string in = input("list.txt", kHeader + kRecord);
  const std::string fields = input("f.txt", "Pages:X\r\nDate\r\n");
  // A field file as the second argument takes over: "-" and "Author:" after it are not read, so
  // there is no carriage-return-only mode and no Author: column.
  const auto r = colsift({in, fields, "-", "Author:"});
  EXPECT_EQ(r.exit_code, 0);
  // Only "Pages:" is announced. "Pages:X" is read as "Pages:", and the line "Date" gives no
  // Reading line and no column.
  EXPECT_EQ(r.out, nl(opened(in, dir_ / "list_tmp.txt") + "\n" + e2e::target_path(fields) +
                      " contains\n\nReading Pages:\n\rProcessed        2 records\n"));
  EXPECT_EQ(read_file(dir_ / "list_tmp.txt"),
            nl("Name\tSize\tPages:-Metadata\tMetadata\n"
               "a.doc\t12\t 3\tAuthor: Ann; Last Printed: 2011-02-02; Pages: 3\n"));
}

TEST_F(ColsiftTest, RefusedInputsLeaveNoOutput) {
  // Each case holds the input bytes, the expected exit code and the console text that follows the
  // opened line.
  struct Case {
    const char* what;
    std::string bytes;
    int code;
    std::string tail;  // console text after "Input opened"
  };
  const Case cases[] = {
      {"CSV", "\"Name\",\"Metadata\"\r\nx\r\n", 2,
       "The first record shows this to be a CSV delimited file\n"
       "\n\"Name\",\"Metadata\"\n\n"
       "This program only works on tab delimited files.\n"},
      {"no tab", "Name Metadata\r\n", 3,
       "\nCan't find \"Metadata\" field in first record.\n"
       "Proceeding anyway. Output data may not be accurate.\n\n"
       "\nI can't find any tab delimiters in the first record.\n"
       "Please check the input file format and rerun with ONLY tab delimited records.\n"},
      {"tab only at the start", "\tName\r\nx\ty\r\n", 3,
       "\nI can't find any tab delimiters in the first record.\n"
       "Please check the input file format and rerun with ONLY tab delimited records.\n"},
      {"empty file", "", 3,
       "\nCan't find \"Metadata\" field in first record.\n"
       "Proceeding anyway. Output data may not be accurate.\n\n"
       "\nI can't find any tab delimiters in the first record.\n"
       "Please check the input file format and rerun with ONLY tab delimited records.\n"},
  };
  // Each case gets its own TempDir, so list_dir can show that only the input is left: a refused
  // input creates no output. The exit code is 2 for a first record shaped as comma-delimited and 3
  // when the first record has no usable tab; a tab only at its very start counts as none.
  for (const Case& c : cases) {
    e2e::TempDir dir;
    const std::string in = dir / "list.txt";
    write_file(in, c.bytes);
    const auto r = colsift({in, "Author:"});
    EXPECT_EQ(r.exit_code, c.code) << c.what;
    EXPECT_EQ(r.out, nl("\nInput opened " + e2e::target_path(in) + c.tail)) << c.what;
    EXPECT_EQ(e2e::list_dir(dir.path()), std::vector<std::string>{"list.txt"}) << c.what;
  }
}

TEST_F(ColsiftTest, OpenFailures) {
  const std::string in = input("list.txt", kHeader + kRecord);

  // A missing input fails before anything is opened: exit 1 and the message alone, with no "Input
  // opened" line.
  const auto missing = colsift({dir_ / "none.txt", "Author:"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, nl("\ncan't open input file"));

  // A directory given as the input fails the same way.
  const auto directory = colsift({dir_.path(), "Author:"});
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_EQ(directory.out, nl("\ncan't open input file"));

  // A field file that exists but cannot be read: named, exit 1, no output.
  fs::create_directory(dir_ / "fields");
  // The field file is read after the input is opened but before the output is created, so a
  // failure there leaves no list_tmp.txt.
  const auto fields = colsift({in, dir_ / "fields"});
  EXPECT_EQ(fields.exit_code, 1);
  EXPECT_EQ(fields.out, nl("\nInput opened " + e2e::target_path(in) + "\ncan't read field file " +
                           e2e::target_path(dir_ / "fields") + "\n"));
  EXPECT_FALSE(e2e::file_exists(dir_ / "list_tmp.txt"));

  // The output name is taken by a directory.
  fs::create_directory(dir_ / "list_tmp.txt");
  // With the output name taken, the run ends with exit 1 right after the input line.
  const auto out = colsift({in, "Author:"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.out, nl("\nInput opened " + e2e::target_path(in) +
                        "nCan't create/open output filename " +
                        e2e::target_path(dir_ / "list_tmp.txt")));
}

TEST_F(ColsiftTest, ReadAndWriteFailuresAreNotSuccess) {
  // have_failing_devices is false under SUITE_RUNNER or where the devices are absent, and the test
  // is then skipped rather than failed.
  if (!e2e::have_failing_devices())
    GTEST_SKIP() << "needs /dev/full and /proc/self/mem and a native run";
  // Reading a process's memory at offset 0 fails: reported, exit 1.
  const auto read = colsift({"/proc/self/mem", "Author:"});
  EXPECT_EQ(read.exit_code, 1);
  EXPECT_EQ(read.out, "\nInput opened /proc/self/mem");
  EXPECT_EQ(read.err, "\nError reading input file /proc/self/mem\n");

  // The output cannot grow beyond the file-size limit of the shell; the
  // limit's signal is left at its default, which would end the process.
  std::string records = kHeader;
  while (records.size() < 4096) records += kRecord;
  const std::string in = input("list.txt", records);
  e2e::RunOptions o;
  // shell_prefix comes first in the command line, so the limit applies to the program that the
  // same shell then starts.
  o.shell_prefix = "ulimit -f 1; ";
  const auto write = colsift({in, "Author:"}, o);
  EXPECT_EQ(write.exit_code, 1);
  EXPECT_EQ(write.err, "\nError writing output file " + (dir_ / "list_tmp.txt") + "\n");
  // find is used because the console also carries progress lines. The message must appear, and the
  // file must be gone afterward.
  EXPECT_NE(write.out.find("\nIncomplete output file " + (dir_ / "list_tmp.txt") + " removed"),
            std::string::npos)
      << write.out;
  EXPECT_FALSE(e2e::file_exists(dir_ / "list_tmp.txt"));
}

TEST_F(ColsiftTest, HelpPages) {
  // The pause shown after each help page. With standard input at its end, the program goes on
  // without waiting.
  const std::string wait = "\n\n\t\tHit return to continue";
  const std::string pages =
      "\n\n\nMissing command line item(s)\n\n"
      "Item 1: program name:    colsift.exe\n"
      "Item 2: x-ways_exported_tab_file.txt\n"
      "Item 3: up to ten quoted fields to identify \"OR\"\n"
      "Item 3: text file containing list of fields to identify\n\n"
      "program_name  xways_export_tab_file \"up_to_10_xways_metadata_strings_to_search_for\"\n"
      "program_name  xways_export_tab_file  file_of_metadata_fields_to_extract (1 per line)\n"
      "\n\nThis program will ONLY work on tab delimited file listing created using the\n"
      "X-Ways \"export list\" operation which produces tab delimieted file listings\n"
      "\nAND the metadata column MUST be the last column in the record. \n"
      "Make certain when setting the X_Ways export fields, that the metadata is last field.\n"
      "See the htm help file for complete information\n\n" +
      wait +
      "\n\n\n\nThe program finds a string that is within the metadata field, like the string\n"
      "\"Last Printed:\" and isolates it into its own new tab delimited field. \n\n"
      "The resulting file, which is a new filename with _tmp appended\n"
      "can now be easily be brought into a spreadsheet for processing.\n\n"
      "You can check for up to ten strings at once. THE CHECK IS CASE SENSITIVE\n"
      "Quote \"each one\" as seperate item on command line. \"it should be Quoted:\"\n"
      "\n***** \nIf your metadata field has embedded carriage returns, this program \n"
      "will convert these embedded carriage returns to blanks. This will allow the\n"
      "metadata to be imported to a spreadsheet without problems\n****\n\n"
      "NOTE: The \"link\" metadata-drive-serial # field is located at \n"
      "offset 72 in little-endian in the boot record\n\n" +
      wait +
      "\n\n\n\nThe preferred way to locate the fields to isolate is to use\n"
      "a seperate file containing the fields you wish to isolate.\n"
      "\nC:>colsift.exe xways_export_tab_file.txt  file_of_metadata_fields_to_extract (1 per "
      "line)\n"
      "\nThis way you can include more than 10 fields, and it makes it easy to \n"
      "have seperate files for each type of metadata analysis. \nIE: documents, links, "
      "pictures\n"
      "Sample lines of the fields file\n\n"
      "Creation Time:\nDriveLetter:\nLast Accessed:X\nLast Printed:\n\n"
      "\n\nFormat of the text file containing fields to isolate is in the html help file at\n"
      "colsift.htm \n\n"
      "Please check the html help file for latest updates on operation\n"
      "\nLast compiled: ";
  // Build date and time, then the main source's path within the project.
  const std::regex last_compiled(
      "[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} colsift/colsift.cc" +
      std::string(e2e::line_end()));
  // Each request lacks an item or asks for help: no arguments, the list alone, "?" or "-?" before
  // a string, or "/?" alone. "/?" passes host_path_arg unchanged because it names no host
  // directory.
  const std::vector<std::vector<std::string>> requests = {
      {}, {"list.txt"}, {"?", "Author:"}, {"-?", "Author:"}, {"/?"}};
  for (const auto& args : requests) {
    const std::string shown = args.empty() ? "(none)" : args[0];
    // Standard input at its end: the pages go on at once.
    e2e::RunOptions at_end;
    // Running in dir_ means that any file the program wrote under a relative name would show in
    // the list_dir check at the end.
    at_end.cwd = dir_.path();
    const auto r = run(COLSIFT_EXE, args, at_end);
    EXPECT_EQ(r.exit_code, 1) << shown;
    // ASSERT ends the test on a mismatch, so the regex is never tried on text that has lost its
    // alignment with the pages.
    ASSERT_EQ(r.out.substr(0, nl(pages).size()), nl(pages)) << shown;
    // What follows the pages must be exactly the build stamp: a month abbreviation, a day padded
    // with a space, the year and time, then the source path and the target's line end.
    EXPECT_TRUE(std::regex_match(r.out.substr(nl(pages).size()), last_compiled)) << shown;
    EXPECT_EQ(r.err, "") << shown;
  }
  // Return pressed on each page.
  e2e::RunOptions returns;
  returns.cwd = dir_.path();
  // Two returns, one for each "Hit return to continue".
  returns.stdin_text = "\n\n";
  const auto r = run(COLSIFT_EXE, {}, returns);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out.substr(0, nl(pages).size()), nl(pages));
  // The help run leaves nothing in its working directory.
  EXPECT_EQ(e2e::list_dir(dir_.path()), std::vector<std::string>{});
}

}  // namespace
