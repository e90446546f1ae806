/*
 * Tests apply_ini_line on single lines, and find_ini_file and read_ini_file on real files. The
 * table test feeds each case's lines to apply_ini_line on freshly reset globals while capturing
 * standard output. It then compares the printed text and option_values.ini_text, and runs a
 * per-case check on the fields. The file tests make a scratch work directory current, next to a
 * bin directory that holds the program path, and write candidate INI files into either directory.
 * Every step relies on reset_settings, because the settings and option values are shared globals.
 */
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/settings.h"
#include "platform/path.h"

namespace {

namespace fs = std::filesystem;

// The memo file is closed before OptionValues is replaced, so its handle is not left open once the
// pointer is overwritten.
void reset_settings() {
  if (option_values.memo_file != nullptr) std::fclose(option_values.memo_file);
  settings = Settings{};
  option_values = OptionValues{};
  // Baseline values that the checks rely on: MILITARY=OFF must lower show_times from 1, a refused
  // ZULU must leave it at 1, and ALL_HT=ON and TIME=a must replace the 'w'.
  settings.time_kind = 'w';
  settings.show_times = 1;
}

// Applies the lines in order on fresh settings; what they printed.
std::string apply_lines(const std::vector<std::string>& lines) {
  // Each case sees only its own lines. Capture starts before the first line because the expected
  // messages are compared whole, and GetCapturedStdout ends the capture.
  reset_settings();
  testing::internal::CaptureStdout();
  for (const std::string& line : lines) apply_ini_line(line, settings);
  return testing::internal::GetCapturedStdout();
}

// printed is the exact output, empty when the lines are taken silently. ini_text is the expected
// record, where each recorded line is upper-cased behind a newline and a space: "recurse=on"
// becomes "\n RECURSE=ON".
struct LineCase {
  std::vector<std::string> lines;
  std::string printed;
  std::string ini_text;
  std::function<void()> check;
};

// s and v alias the globals, so each check lambda reads the values that apply_lines has just reset
// and filled.
TEST(IniLineTest, DirectivesApplyInTheirOrder) {
  const Settings& s = settings;
  const OptionValues& v = option_values;
  // Names keep their case where the file system tells case apart.
  const std::string log_path =
      platform::full_path(platform::kPathsIgnoreCase ? "CASE/LOG.TXT" : "Case/Log.txt");
  // A refused directive is still expected in the record: bare RECURSE prints its message, yet
  // ini_text is "\n RECURSE" and recurse stays 0. Bare COMMENT, comment lines, blank lines and
  // lines matching nothing are expected to leave ini_text empty.
  const LineCase cases[] = {
      {{"recurse=on"}, "", "\n RECURSE=ON", [&] { EXPECT_EQ(s.recurse, 1); }},
      {{"RECURSE=ON", "RECURSE=OFF"}, "", "\n RECURSE=ON\n RECURSE=OFF",
       [&] { EXPECT_EQ(s.recurse, 0); }},
      {{"RECURSE"}, "\nMissing ini file directive at: RECURSE", "\n RECURSE",
       [&] { EXPECT_EQ(s.recurse, 0); }},
      {{"TIME=a"}, "", "\n TIME=A",
       [&] {
         EXPECT_EQ(s.time_kind, 'a');
         EXPECT_EQ(s.seconds, 1);
       }},
      {{"PATH=/DATA/OLDER"}, "", "\n PATH=/DATA/OLDER",
       [&] {
         EXPECT_EQ(s.aging, 1);  // taken as OLDER, tested first
         // An empty path_list confirms that the PATH directive never ran once OLDER had matched.
         EXPECT_TRUE(v.path_list.empty());
       }},
      {{"PATHONLY=ON"}, "", "\n PATHONLY=ON",
       [&] {
         EXPECT_EQ(s.path_only, 1);
         EXPECT_TRUE(v.path_list.empty());
       }},
      {{"COMMENT=case 12", "RECURSE=ON"}, "", "\n COMMENT=CASE 12\n RECURSE=ON",
       [&] {
         EXPECT_EQ(v.comment_text, "CASE 12");
         EXPECT_EQ(s.recurse, 1);
       }},
      {{"COMMENT"}, "", "", [&] { EXPECT_EQ(s.comment, 1); }},
      {{"SPLIT=5"}, "", "\n SPLIT=5",
       [&] {
         EXPECT_EQ(s.silent, 1);
         EXPECT_EQ(s.split, 1);
         EXPECT_EQ(v.split_size, 5);
       }},
      {{"SPLIT"}, "\nIllegal ini file directive SPLIT", "\n SPLIT",
       [&] {
         // silent is expected to be 1 even though SPLIT without a value is refused and split stays
         // 0.
         EXPECT_EQ(s.silent, 1);
         EXPECT_EQ(s.split, 0);
       }},
      {{"; RECURSE=ON", "no directive here", ""}, "", "", [&] { EXPECT_EQ(s.recurse, 0); }},
      {{"ACCT"}, "\nMissing ini file modifier at: ACCT", "\n ACCT",
       [&] { EXPECT_EQ(s.accounting, 0); }},
      {{"LOG=Case/Log.txt"}, "", "\n LOG=CASE/LOG.TXT",
       [&] {
         // The record is upper-cased, but acct_path keeps the line's own case wherever the file
         // system tells case apart (see log_path).
         EXPECT_EQ(s.accounting, 1);
         EXPECT_EQ(v.acct_path, log_path);
       }},
      {{"ACCTING=Case/Log.txt", "ACCT=OFF"}, "", "\n ACCTING=CASE/LOG.TXT\n ACCT=OFF",
       [&] { EXPECT_EQ(s.accounting, 0); }},
      {{"ALL_HT=ON"}, "", "\n ALL_HT=ON",
       [&] {
         EXPECT_EQ(s.all_ht, 1);
         EXPECT_EQ(s.hash, 1);
         // One directive sets three fields, and time_kind '3' replaces the 'w' baseline.
         EXPECT_EQ(s.time_kind, '3');
       }},
      {{"ALL_HT"}, "\nMissing ini file modifier at: ALL_HT", "\n ALL_HT",
       [&] { EXPECT_EQ(s.all_ht, 0); }},
      {{"ALLTIMES"}, "", "\n ALLTIMES", [&] { EXPECT_EQ(s.all_times, 1); }},
      {{"APPEND=OFF"}, "", "\n APPEND=OFF", [&] { EXPECT_EQ(s.append, 0); }},
      {{"APPEND=maybe"}, "", "\n APPEND=MAYBE", [&] { EXPECT_EQ(s.append, 1); }},
      {{"AUTO=ON OFF"}, "", "\n AUTO=ON OFF", [&] { EXPECT_EQ(s.auto_width, 0); }},
      {{"CRC"}, "", "\n CRC", [&] { EXPECT_EQ(s.crc, 1); }},
      {{"OUTPUT_DELIMITER=;"}, "", "\n OUTPUT_DELIMITER=;",
       [&] {
         EXPECT_EQ(s.delimiter, 1);
         EXPECT_EQ(v.delimiter_char, ';');
         // The line is taken by the delimiter directive rather than by OUTPUT, so output stays 0.
         EXPECT_EQ(s.output, 0);
       }},
      {{"DELIMITER"}, "\nMissing ini file directive DELIMITER", "\n DELIMITER",
       [&] { EXPECT_EQ(s.delimiter, 0); }},
      {{"DISPLACE=512"}, "", "\n DISPLACE=512", [&] { EXPECT_EQ(v.displace, 512); }},
      {{"DISPLACE"}, "\nMissing ini file directive: DISPLACE", "\n DISPLACE",
       [&] { EXPECT_EQ(v.displace, 0); }},
      {{"EXCLUDE=*.bak", "exclude=*.tmp"}, "", "\n EXCLUDE=*.BAK\n EXCLUDE=*.TMP",
       [&] { EXPECT_EQ(v.exclude_list, (std::vector<std::string>{"*.BAK", "*.TMP"})); }},
      {{"EXCLUDE"}, "\nMissing/illegal ini file directive EXCLUDE", "\n EXCLUDE",
       [&] { EXPECT_EQ(s.exclude, 1); }},
      {{"EXT"}, "", "\n EXT", [&] { EXPECT_EQ(s.ext, 1); }},
      {{"FDI=YES"}, "", "\n FDI=YES",
       [&] {
         EXPECT_EQ(s.fdi, 1);
         // FDI=YES gives the same displacement, 512, that DISPLACE=512 sets explicitly.
         EXPECT_EQ(v.displace, 512);
       }},
      {{"FDI"}, "\nMissing/Illegal ini file directive FDI", "\n FDI", [] {}},
      {{"FILE=*.htm", "FILES=*.xml"}, "", "\n FILE=*.HTM\n FILES=*.XML",
       [&] { EXPECT_EQ(v.file_spec_list, (std::vector<std::string>{"*.HTM", "*.XML"})); }},
      {{"GREATER=100"}, "", "\n GREATER=100", [&] { EXPECT_EQ(v.greater_size, 100); }},
      {{"GREATER"}, "\nMissing ini file modifier at: GREATER\nGREATER size option turned OFF",
       "\n GREATER", [&] { EXPECT_EQ(s.greater, 0); }},
      {{"HASHSET=ON"}, "", "\n HASHSET=ON", [&] { EXPECT_EQ(s.hash, 1); }},
      {{"NO_COUNT"}, "", "\n NO_COUNT", [&] { EXPECT_EQ(s.immediate, 1); }},
      {{"LESSTHAN=9"}, "", "\n LESSTHAN=9", [&] { EXPECT_EQ(v.less_size, 9); }},
      {{"LESSTHAN"}, "\nIllegal ini file directive LESSTHAN\nLESSTHAN size option turned OFF",
       "\n LESSTHAN", [&] { EXPECT_EQ(s.less_than, 0); }},
      {{"MEMO=OFF"}, "", "\n MEMO=OFF", [&] { EXPECT_EQ(s.memo, 0); }},
      {{"MILITARY=OFF"}, "", "\n MILITARY=OFF", [&] { EXPECT_EQ(s.show_times, 0); }},
      {{"NAMEONLY"}, "", "\n NAMEONLY", [&] { EXPECT_EQ(s.name_only, 1); }},
      {{"YOUNGER=7"}, "", "\n YOUNGER=7",
       [&] {
         EXPECT_EQ(s.aging, 1);
         EXPECT_EQ(v.newer_days, 7);
       }},
      {{"NEWER"}, "\nMissing ini modifier at: NEWER\nAging modifier turned off", "\n NEWER",
       [&] { EXPECT_EQ(s.aging, 0); }},
      {{"OLDER"}, "\nMissing ini file modifier at: OLDER\nAging modifier turned off", "\n OLDER",
       [&] { EXPECT_EQ(s.aging, 0); }},
      {{"OUTPUT"}, "\nMissing ini file modifier at: OUTPUTOutput set to NOne\n", "\n OUTPUT",
       [&] { EXPECT_EQ(s.output, 0); }},
      {{"OUTPUT=list.txt"}, "", "\n OUTPUT=LIST.TXT",
       [&] {
         EXPECT_EQ(s.output, 1);
         EXPECT_EQ(v.output_name,
                   platform::full_path(platform::kPathsIgnoreCase ? "LIST.TXT" : "list.txt"));
       }},
      {{"PATH"}, "\nMissing/Illegal ini file directive PATH", "\n PATH", [] {}},
      {{"PAUSE"}, "", "\n PAUSE", [&] { EXPECT_EQ(s.pause, 1); }},
      {{"RESET=NONE"}, "", "\n RESET=NONE", [&] { EXPECT_EQ(s.reset, 1); }},
      {{"REVERSE=NO"}, "", "\n REVERSE=NO", [&] { EXPECT_EQ(s.reverse, 0); }},
      {{"REVERSE"}, "", "\n REVERSE", [&] { EXPECT_EQ(s.reverse, 1); }},
      {{"SHA=OFF"}, "", "\n SHA=OFF", [&] { EXPECT_EQ(s.sha1, 0); }},
      {{"VERBOSE=ON"}, "", "\n VERBOSE=ON", [&] { EXPECT_EQ(s.silent, 1); }},
      {{"SORT=n-", "SORT=d"}, "", "\n SORT=N-\n SORT=D",
       [&] {
         // Each SORT line appends one key: the letter upper-cased with -1 for a trailing '-' and 1
         // otherwise. So "n-" becomes ('N', -1) and "d" becomes ('D', 1), in line order.
         EXPECT_EQ(v.sort_keys, (std::vector<std::pair<char, int>>{{'N', -1}, {'D', 1}}));
       }},
      {{"SORT=0"}, "", "\n SORT=0", [&] { EXPECT_EQ(v.sort_none, 1); }},
      {{"STREAM=ON"}, "", "\n STREAM=ON", [&] { EXPECT_EQ(s.stream, 1); }},
      {{"STREAM"}, "\nIllegal ini file directive STREAM", "\n STREAM",
       [&] { EXPECT_EQ(s.stream, 0); }},
      {{"VAR=anything"}, "", "\n VAR=ANYTHING", [&] { EXPECT_EQ(s.variable, 1); }},
      {{"WIDTH=60"}, "", "\n WIDTH=60",
       [&] {
         EXPECT_EQ(s.width, 60);
         // width_mode starts at 0 after the reset, so one WIDTH line is expected to leave it at 1.
         EXPECT_EQ(v.width_mode, 1);
       }},
      {{"WIDTH"}, "\nMissing ini file modifier at: WIDTH", "\n WIDTH", [] {}},
      {{"ZULU=ON"}, "", "\n ZULU=ON", [&] { EXPECT_EQ(s.zulu, 1); }},
      {{"ZULU"}, "\nIllegal ini file directive ZULU", "\n ZULU",
       [&] { EXPECT_EQ(s.show_times, 1); }},
      {{"8.3=12"}, "", "\n 8.3=12",
       [&] {
         // 8.3 with a number is expected to set short_names to 2 and short_name_len to that
         // number, 12 here.
         EXPECT_EQ(s.short_names, 2);
         EXPECT_EQ(v.short_name_len, 12);
       }},
      {{"8.3=OFF"}, "", "\n 8.3=OFF", [&] { EXPECT_EQ(s.short_names, 0); }},
      // Tested first: a directory holding another directive's name is
      // still the mirror's, in the line's case where names keep it.
      {{"mirror=/Case/Time/OLDER/"}, "", "\n MIRROR=/CASE/TIME/OLDER/",
       [&] {
         // The trailing '/' is dropped from the expected directory.
         EXPECT_EQ(v.mirror_dir, platform::full_path(platform::kPathsIgnoreCase
                                                         ? "/CASE/TIME/OLDER"
                                                         : "/Case/Time/OLDER"));
         // aging and seconds stay 0, so the OLDER and TIME words inside the directory triggered
         // nothing else.
         EXPECT_EQ(s.aging, 0);
         EXPECT_EQ(s.seconds, 0);
       }},
      {{"MIRROR"}, "\nMissing ini file modifier at: MIRROR", "\n MIRROR",
       [&] { EXPECT_EQ(v.mirror_dir, ""); }},
      {{"MIRROR="}, "\nMissing ini file modifier at: MIRROR=", "\n MIRROR=",
       [&] { EXPECT_EQ(v.mirror_dir, ""); }},
      {{"jobs=3"}, "", "\n JOBS=3", [&] { EXPECT_EQ(v.jobs, 3); }},
      {{"JOBS=0"}, "\nIllegal ini file directive JOBS=0", "\n JOBS=0",
       [&] { EXPECT_EQ(v.jobs, 0); }},
      {{"JOBS"}, "\nIllegal ini file directive JOBS", "\n JOBS", [&] { EXPECT_EQ(v.jobs, 0); }},
      // A number that is no count of jobs holds no other directive's word.
      {{"JOBS=OLDER"}, "\nIllegal ini file directive JOBS=OLDER", "\n JOBS=OLDER",
       [&] {
         // aging staying 0 shows the refused JOBS line was not passed on to OLDER.
         EXPECT_EQ(v.jobs, 0);
         EXPECT_EQ(s.aging, 0);
       }},
  };
  // SCOPED_TRACE tags any failure with the case's first line. reset_settings after the loop keeps
  // the last case's values from reaching later tests.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.lines.front());
    EXPECT_EQ(apply_lines(c.lines), c.printed);
    EXPECT_EQ(option_values.ini_text, c.ini_text);
    c.check();
  }
  reset_settings();
}

// A scratch folder made the current directory, with a program directory
// inside it.
class IniFileTest : public testing::Test {
 protected:
  // Leftovers from an earlier run are removed first, so a stale candidate cannot be found. work
  // becomes current because find_ini_file searches it before the program's directory. program_
  // names a file in bin that is never created; only its directory and name are used.
  void SetUp() override {
    old_cwd_ = fs::current_path();
    root_ = fs::temp_directory_path() / "ini_file_test";
    fs::remove_all(root_);
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "bin");
    fs::current_path(root_ / "work");
    program_ = (root_ / "bin" / "STRIPTAG").string();
  }
  void TearDown() override {
    // The old directory is restored before root_ is removed, because root_ contains the current
    // directory.
    fs::current_path(old_cwd_);
    fs::remove_all(root_);
    reset_settings();
  }
  void write(const fs::path& path, const std::string& text) {
    // Binary mode writes "\r\n" line ends exactly as given, which the shared-file test relies on.
    std::ofstream(path, std::ios::binary) << text;
  }
  // Reads the INI file as the program at program_ would.
  std::string read() {
    reset_settings();
    // A one-element argv plus its terminating null. &program_[0] supplies the writable char* the
    // signature needs, and program_ outlives the call.
    std::vector<char*> argv = {&program_[0], nullptr};
    testing::internal::CaptureStdout();
    read_ini_file(1, argv.data(), settings);
    return testing::internal::GetCapturedStdout();
  }
  fs::path old_cwd_;
  fs::path root_;
  std::string program_;
};

// Each row writes its files, asks find_ini_file, then removes them so rows do not interfere. A
// file in the current directory is expected back as a bare name, and one in bin as its full path.
// The rows show the order: own file in either directory, then shared, and work before bin within a
// kind.
TEST_F(IniFileTest, CandidatesAreTriedInOrder) {
  const fs::path work = root_ / "work", bin = root_ / "bin";
  const struct {
    std::vector<fs::path> present;
    std::string chosen;
    bool shared;
  } cases[] = {
      {{}, "", false},
      {{bin / "VANTORIK.INI", work / "VANTORIK.INI"}, "VANTORIK.INI", true},
      {{bin / "VANTORIK.INI"}, (bin / "VANTORIK.INI").string(), true},
      {{bin / "STRIPTAG.ini", work / "VANTORIK.INI"}, (bin / "STRIPTAG.ini").string(), false},
      {{work / "STRIPTAG.ini", bin / "STRIPTAG.ini"}, "STRIPTAG.ini", false},
  };
  for (const auto& c : cases) {
    // Empty files are enough, since only their presence is tested.
    for (const fs::path& p : c.present) write(p, "");
    const IniChoice choice = find_ini_file(program_);
    EXPECT_EQ(choice.path, c.chosen);
    EXPECT_EQ(choice.shared, c.shared);
    for (const fs::path& p : c.present) fs::remove(p);
  }
}

// For a program named tagstrip, its own tagstrip.ini in bin beats STRIPTAG.ini in work. Once that
// file is removed, STRIPTAG.ini is the fallback. In the shared file only [TAGSTRIP] applies, so
// PAUSE is set and the [STRIPTAG] RECURSE is not.
TEST_F(IniFileTest, AProgramOfAnotherNameHasItsOwnFileAndSection) {
  program_ = (root_ / "bin" / "tagstrip").string();
  write(root_ / "work" / "STRIPTAG.ini", "RECURSE=ON\n");
  write(root_ / "bin" / "tagstrip.ini", "PAUSE\n");
  EXPECT_EQ(find_ini_file(program_).path, (root_ / "bin" / "tagstrip.ini").string());
  fs::remove(root_ / "bin" / "tagstrip.ini");
  EXPECT_EQ(find_ini_file(program_).path, "STRIPTAG.ini");

  fs::remove(root_ / "work" / "STRIPTAG.ini");
  write(root_ / "work" / "VANTORIK.INI", "[STRIPTAG]\nRECURSE=ON\n[TAGSTRIP]\nPAUSE\n");
  read();
  EXPECT_EQ(settings.recurse, 0);
  EXPECT_EQ(settings.pause, 1);
}

TEST_F(IniFileTest, SharedFileAppliesOnlyTheProgramsSection) {
  // Lines before any header and lines in other sections are skipped. The "[striptag] settings"
  // header still selects STRIPTAG, so headers match regardless of case and of text after ']'.
  write(root_ / "work" / "VANTORIK.INI",
        "RECURSE=ON\r\n[FILEROLL]\r\nPAUSE\r\n[striptag] settings\r\nwidth=60\r\n"
        "[OTHER]\r\nAPPEND\r\n");
  EXPECT_EQ(read(), "");
  // The output is expected to be empty and the record to hold only WIDTH=60, so skipped lines are
  // neither reported nor recorded.
  EXPECT_EQ(option_values.ini_used, 1);
  EXPECT_EQ(settings.width, 60);
  EXPECT_EQ(settings.recurse + settings.pause + settings.append, 0);
  EXPECT_EQ(option_values.ini_text, "\n WIDTH=60");

  write(root_ / "work" / "VANTORIK.INI", "[FILEROLL]\nPAUSE\n");
  read();
  // A shared file without the program's section leaves ini_used at 0 and applies nothing.
  EXPECT_EQ(option_values.ini_used, 0);
  EXPECT_EQ(settings.pause, 0);

  // A header on the last line, without a line end, is still found.
  write(root_ / "work" / "VANTORIK.INI", "[FILEROLL]\n[STRIPTAG]");
  read();
  EXPECT_EQ(option_values.ini_used, 1);
}

// In the program's own file the section line is skipped rather than reported. The final PAUSE,
// which has no line end, still applies.
TEST_F(IniFileTest, OwnFileSkipsSectionLinesAndReadsLongLinesInPieces) {
  // 308 characters: the first piece of 259 holds "COMMENT=" (8) plus 251 c's, and the remaining 49
  // c's form the next piece.
  const std::string long_comment = "COMMENT=" + std::string(300, 'c');
  write(root_ / "work" / "STRIPTAG.ini", "[STRIPTAG]\nrecurse=on\n" + long_comment + "\nPAUSE");
  read();
  EXPECT_EQ(option_values.ini_used, 1);
  EXPECT_EQ(settings.recurse, 1);
  EXPECT_EQ(settings.pause, 1);
  // The first 259 characters are the COMMENT line; the rest is a line of
  // its own that matches nothing.
  EXPECT_EQ(option_values.comment_text, std::string(kIniLineLimit - 8, 'C'));
}

}  // namespace
