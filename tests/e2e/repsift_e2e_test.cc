// repsift run as a user runs it: real files in a temporary directory, whole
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

class RepsiftTest : public ::testing::Test {
 protected:
  RepsiftTest() {
    report_ = dir_ / "report.html";
    fs::copy_file(SAMPLES_DIR "/report.html", report_);
  }
  e2e::RunResult repsift(const std::vector<std::string>& args,
                         const e2e::RunOptions& o = e2e::RunOptions()) {
    return run(REPSIFT_EXE, args, o);
  }
  std::string opened(const std::string& in) {
    const std::string out = in.substr(0, in.rfind('.')) + "_tmp" + in.substr(in.rfind('.'));
    return "\nInput opened " + e2e::target_path(in) + "\nOutput file  " + e2e::target_path(out) +
           "\n\n";
  }
  std::string output() { return read_file(dir_ / "report_tmp.html"); }

  e2e::TempDir dir_;
  std::string report_;
};

const std::string kHead =
    "<html>\n<head><title>Case 2011-17 report</title></head>\n<body>\n"
    "<p>Name: budget.xls<br>\n";

TEST_F(RepsiftTest, SampleReportWithStringsFile) {
  const std::string strings = dir_ / "strings.txt";
  fs::copy_file(SAMPLES_DIR "/strings.txt", strings);
  const auto r = repsift({report_, strings});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, nl(opened(report_) + "\n" + e2e::target_path(strings) +
                      " contains\n\nReading Title\nReading Pages\n"));
  EXPECT_EQ(r.err, "");
  // CR LF read as line ends; the empty line dropped; "Metadata: *" kept; the
  // last item of notes.doc has no "<br>" and runs to the end of its line.
  EXPECT_EQ(output(), nl(kHead +
                         "<B>Metadata:</B> Title: Budget 2011<br><B>Metadata:</B> Pages: 3<br>\n"
                         "</p>\n<p>Name: memo.doc<br>\n"
                         "Metadata: Title: Quarterly review<br>\n"
                         "</p>\n<p>Name: photo.jpg<br>\nMetadata: *<br>\n"
                         "</p>\n<p>Name: notes.doc<br>\n"
                         "Metadata: Title: Notes<br>Metadata: Pages: 12\n"
                         "</p>\n</body>\n</html>\n"));
}

TEST_F(RepsiftTest, SampleReportAllMode) {
  const auto r = repsift({report_, "--ALL", "Title"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, nl(opened(report_) + "Processing ALL Metadata in file\n"));
  EXPECT_EQ(output(), nl(kHead +
                         "Metadata: </b> Author: K. Moss<BR>\n"
                         "Metadata: Company: Northwind Supply<BR>\n"
                         "Metadata: Title: Budget 2011<BR>\n"
                         "Metadata: Pages: 3<BR>\n\n"
                         "</p>\n<p>Name: memo.doc<br>\n"
                         "Metadata:  Author: J. Reyes<BR>\n"
                         "Metadata: Title: Quarterly review<BR>\n"
                         "Metadata: Last Printed: 2010-12-01 08:30<BR>\n\n"
                         "</p>\n<p>Name: photo.jpg<br>\nMetadata: *<br>\n"
                         "</p>\n<p>Name: notes.doc<br>\n"
                         "Metadata:  Author: J. Reyes<BR>\n"
                         "Metadata: Title: Notes<BR>\n\n"
                         "</p>\n</body>\n</html>\n"));
}

// A report saved as Unicode is read in its own encoding and written back in
// it, mark first; the mark is no part of the first line, which may be a
// metadata line itself.
TEST_F(RepsiftTest, UnicodeReportsAreCulledInTheirOwnEncoding) {
  using e2e::utf16;
  const std::string report = "Metadata: Author: \xC3\x84nn<br>Title: Caf\xC3\xA9 \xF0\x9F\x98\x80<br>\r\n"
                             "<p>Name: b\xC3\xA9.doc\r</p>\r\n";
  const std::string culled = nl("Metadata: Title: Caf\xC3\xA9 \xF0\x9F\x98\x80<br>\n"
                                "<p>Name: b\xC3\xA9.doc\r</p>\n");
  const std::string le = "\xFF\xFE";
  const std::string be = "\xFE\xFF";
  const std::string u8 = "\xEF\xBB\xBF";
  const struct {
    const char* what;
    std::string report;
    std::string strings;  // a strings file, or empty: the string on the command line
    std::string output;
  } cases[] = {
      {"UTF-16LE", le + utf16(report), "", le + utf16(culled)},
      {"UTF-16BE, strings file in UTF-16LE", be + utf16(report, true), le + utf16("title\r\n"),
       be + utf16(culled, true)},
      {"UTF-8 with its mark", u8 + report, "", u8 + culled},
  };
  for (const auto& c : cases) {
    const std::string in = dir_ / "unicode.html";
    write_file(in, c.report);
    std::vector<std::string> args = {in, "title"};
    std::string listed;
    if (!c.strings.empty()) {
      args[1] = dir_ / "strings.txt";
      write_file(args[1], c.strings);
      listed = "\n" + e2e::target_path(args[1]) + " contains\n\nReading title\n";
    }
    const auto r = repsift(args);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(r.out, nl(opened(in) + listed)) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(read_file(dir_ / "unicode_tmp.html"), c.output) << c.what;
  }
}

TEST_F(RepsiftTest, CommandLineStrings) {
  // The mode switch in lower case is an ordinary string, found nowhere.
  const auto r = repsift({report_, "--all", "last printed", "company"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, nl(opened(report_)));
  EXPECT_EQ(output(), nl(kHead +
                         "<B>Metadata:</B> Company: Northwind Supply<br>\n"
                         "</p>\n<p>Name: memo.doc<br>\n"
                         "Metadata: Last Printed: 2010-12-01 08:30<br>\n"
                         "</p>\n<p>Name: photo.jpg<br>\nMetadata: *<br>\n"
                         "</p>\n<p>Name: notes.doc<br>\n\n"
                         "</p>\n</body>\n</html>\n"));
}

TEST_F(RepsiftTest, MarkersAcrossTheReadBlocks) {
  // The input is read in 64 KiB blocks: a "<bR>" cut by the first block
  // edge, and a CR LF cut by the second, still end an item and a line.
  const std::string head = "<p>x\r\n";
  const std::string label = "Metadata: Notes: ";
  const std::string filler(65534 - head.size() - label.size(), 'z');
  const std::string first = head + label + filler + "<bR>Pages: 3<br>\r\n";
  std::string second = "Metadata: Title: T<br>";
  second += std::string(2 * 65536 - 1 - first.size() - second.size(), 'y');  // CR at 131071
  const std::string in = dir_ / "edges.htm";
  write_file(in, first + second + "\r\n</p>\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> strings;
    std::string want;
  };
  const Case cases[] = {
      {"requested items", {"notes", "pages", "title"},
       "<p>x\n" + label + filler + "<bR>Metadata: Pages: 3<br>\nMetadata: Title: T<br>\n</p>\n"},
      {"all mode", {"--ALL"},
       "<p>x\nMetadata:  Notes: " + filler + "<BR>\nMetadata: Pages: 3<BR>\n\n"
       "Metadata:  Title: T<BR>\n\n</p>\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {in};
    args.insert(args.end(), c.strings.begin(), c.strings.end());
    const auto r = repsift(args);
    EXPECT_EQ(r.exit_code, 0) << c.what;
    EXPECT_EQ(read_file(dir_ / "edges_tmp.htm"), nl(c.want)) << c.what;
  }
}

// The output is written in blocks on a thread of its own: over an earlier,
// longer output at its name, an output of several blocks and a short one
// each hold exactly their own lines.
TEST_F(RepsiftTest, AnEarlierOutputIsReplacedWhole) {
  for (const int files : {40000, 1}) {
    std::string bytes;
    std::string want;
    for (int i = 0; i < files; ++i) {
      bytes += "<p>x\r\nMetadata: Author: A<br>Pages: 3<br>\r\n";
      want += "<p>x\nMetadata: Pages: 3<br>\n";
    }
    const std::string in = dir_ / "many.htm";
    write_file(in, bytes);
    write_file(dir_ / "many_tmp.htm", std::string(3 << 20, 'o'));
    const auto r = repsift({in, "pages"});
    EXPECT_EQ(r.exit_code, 0) << files;
    EXPECT_EQ(read_file(dir_ / "many_tmp.htm"), nl(want)) << files;
  }
}

TEST_F(RepsiftTest, LongMetadataLinesStayWhole) {
  // Items far beyond 32,000 characters are found, and nothing of the long
  // line gets through unfiltered.
  const std::string filler(100000, 'z');
  const std::string in = dir_ / "long.htm";
  write_file(in, "<p>x</p>\r\nMetadata: Notes: " + filler + "<br>Pages: 7<br>Author: A\r\n");
  const auto r = repsift({in, "pages"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(read_file(dir_ / "long_tmp.htm"), nl("<p>x</p>\nMetadata: Pages: 7<br>\n"));
}

TEST_F(RepsiftTest, Failures) {
  const auto missing = repsift({dir_ / "none.html", "Title"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, nl("\ncan't open input file"));

  const auto directory = repsift({dir_.path(), "Title"});
  EXPECT_EQ(directory.exit_code, 1);
  EXPECT_EQ(directory.out, nl("\ncan't open input file"));

  // A strings file that exists but cannot be read: named, exit 1, no output.
  fs::create_directory(dir_ / "strings");
  const auto strings = repsift({report_, dir_ / "strings"});
  EXPECT_EQ(strings.exit_code, 1);
  EXPECT_EQ(strings.out, nl("\nInput opened " + e2e::target_path(report_) +
                            "\ncan't read strings file " + e2e::target_path(dir_ / "strings") +
                            "\n"));
  EXPECT_FALSE(e2e::file_exists(dir_ / "report_tmp.html"));

  fs::create_directory(dir_ / "report_tmp.html");
  const auto out = repsift({report_, "Title"});
  EXPECT_EQ(out.exit_code, 1);
  EXPECT_EQ(out.out, nl("\nInput opened " + e2e::target_path(report_) +
                        "nCan't create/open output filename " +
                        e2e::target_path(dir_ / "report_tmp.html")));
}

TEST_F(RepsiftTest, ReadAndWriteFailuresAreNotSuccess) {
  if (!e2e::have_failing_devices())
    GTEST_SKIP() << "needs /dev/full and /proc/self/mem and a native run";
  // The output cannot grow beyond the file-size limit of the shell; the
  // limit's signal is left at its default, which would end the process.
  e2e::RunOptions o;
  o.shell_prefix = "ulimit -f 1; ";
  const std::string big = dir_ / "big.html";
  e2e::write_file(big, std::string(3000, 'x') + "\n");
  const auto write = repsift({big, "Title"}, o);
  EXPECT_EQ(write.exit_code, 1);
  EXPECT_EQ(write.err, "\nError writing output file " + (dir_ / "big_tmp.html") + "\n");
  EXPECT_NE(write.out.find("\nIncomplete output file " + (dir_ / "big_tmp.html") + " removed"),
            std::string::npos)
      << write.out;
  EXPECT_FALSE(e2e::file_exists(dir_ / "big_tmp.html"));

  // Reading a process's memory at offset 0 fails: reported, exit 1. The
  // input is a link to it, so that the output can be made beside the link.
  fs::create_symlink("/proc/self/mem", dir_ / "mem.html");
  const auto read = repsift({dir_ / "mem.html", "Title"});
  EXPECT_EQ(read.exit_code, 1);
  EXPECT_EQ(read.err, "\nError reading input file " + (dir_ / "mem.html") + "\n");
}

TEST_F(RepsiftTest, HelpPages) {
  const std::string date_time =
      "[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4},? [0-9]{2}:[0-9]{2}:[0-9]{2}";
  const std::string le = e2e::line_end();
  const std::regex pages(
      le + "Last update: " + date_time + le +
      "Missing command line item\\(s\\)" + le + le +
      "program_name  x-ways_html_report_2_process "
      "\"up_to_10_metadata_strings_to_search_for\"   OR" + le +
      "program_name  x-ways_html_report_2_process  file_containing_strings_to_process" + le +
      le + "This program will work on the X_Ways report.html file" + le +
      "Which has an html line labelled Metadata:" + le + le + le + "\t\tHit return to continue" +
      le + le + le + le + "Like the colsiftprocessing program it finds the metadata line AND" +
      le + "parses that line to search for the strings the user inputs on the command line." +
      le + le + "Once it finds the metadata line it creates new lines for each field located." +
      le + "Thus a metdata html line with many many fields, " + le +
      "can be culled to individually selected metadata items." + le + le +
      "Subsequently eliminating all the unnecessary " + le +
      "and superfluous data within large metadata items." + le + le + "Last compiled: " +
      date_time + ", repsift/repsift.cc" + le);
  const std::vector<std::vector<std::string>> requests = {
      {}, {"report.html"}, {"?", "Title"}, {"-?", "Title"}};
  for (const auto& args : requests) {
    const std::string shown = args.empty() ? "(none)" : args[0];
    // Standard input at its end: the page goes on at once.
    e2e::RunOptions at_end;
    at_end.cwd = dir_.path();
    const auto r = run(REPSIFT_EXE, args, at_end);
    EXPECT_EQ(r.exit_code, 1) << shown;
    EXPECT_TRUE(std::regex_match(r.out, pages)) << shown << "\n" << r.out;
  }
  EXPECT_FALSE(e2e::file_exists(dir_ / "report_tmp.html"));
}

}  // namespace
