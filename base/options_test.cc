/*
 * Drives `parse_options` with a fresh program name and fresh global settings for each case.
 * Standard output and error are captured, and a `RunEnded` exception is turned into a recorded
 * reason. Tables of argument lists each carry a check on the resulting fields. Error cases expect
 * reason 5 and an exact message, and a fixture with a temporary directory checks how plain
 * arguments are split. Exits that do not come back as an exception are checked in death tests,
 * where the child turns the reason into its exit code.
 */
#include "base/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/date_args.h"
#include "base/settings.h"
#include "platform/path.h"
#include "tests/test_hooks.h"

namespace {

// This is the platform separator as a string, for joining expected paths.
const std::string kSep(1, platform::kPathSep);

struct Outcome {
  // The value -1 cannot be a run-end reason, so it marks a parse that returned normally.
  int reason = -1;  // run-end reason, -1 when the parser returned
  int result = 0;
  std::string out;
  std::string err;
};

// `settings` and `option_values` are globals, so each case must start from the startup defaults.
void reset_settings() {
  settings = Settings{};
  option_values = OptionValues{};
  apply_startup_defaults();
  // The environment of the test run must not leak into the cases.
  settings.reset = 0;
  settings.silent = 0;
}

// The pointers point into the strings of `storage`, so `storage` must outlive the returned vector
// and must not grow. The trailing null stands at argv[argc].
std::vector<char*> make_argv(std::vector<std::string>* storage) {
  std::vector<char*> argv;
  for (std::string& a : *storage) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  return argv;
}

Outcome parse(std::vector<std::string> args) {
  reset_settings();
  // The program name fills argv[0], so the first test argument is argv[1], as the parser expects.
  std::vector<std::string> storage = {"STRIPTAG"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv = make_argv(&storage);
  Outcome o;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // Output is captured before the try, so it is collected whether the parse returns or ends the
  // run.
  try {
    o.result = parse_options(static_cast<int>(storage.size()), argv.data(), settings);
  } catch (const RunEnded& e) {
    o.reason = e.reason;
  }
  o.out = ::testing::internal::GetCapturedStdout();
  o.err = ::testing::internal::GetCapturedStderr();
  return o;
}

// In a death test: standard input at its end, so that a pager prompt ends
// at once; the run end becomes the process exit.
void parse_in_child(std::vector<std::string> args) {
  // Standard input is taken from an empty file, so a prompt waiting for input sees end of input at
  // once.
  std::string empty = (std::filesystem::temp_directory_path() / "options_test_empty_input").string();
  std::ofstream(empty).close();
  // Exit code 99 separates a failed redirect from the expected 5.
  if (std::freopen(empty.c_str(), "rb", stdin) == nullptr) std::exit(99);
  reset_settings();
  std::vector<std::string> storage = {"STRIPTAG"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv = make_argv(&storage);
  try {
    parse_options(static_cast<int>(storage.size()), argv.data(), settings);
  } catch (const RunEnded& e) {
    // The run-end reason becomes the exit code that EXPECT_EXIT checks; a normal return exits with
    // 0.
    std::exit(e.reason);
  }
  std::exit(0);
}

struct OptionCase {
  const char* what;
  std::vector<std::string> args;
  std::function<void()> check;
};

TEST(OptionsTest, LettersSetTheirFields) {
  const Settings& s = settings;
  const OptionValues& v = option_values;
  const std::string acct = (std::filesystem::temp_directory_path() / "options_test_run.log").string();
  // The default "older" stamp is computed once, before any case runs. The -g case can then check
  // that a day count leaves that stamp alone.
  const std::int64_t default_older = [] {
    set_date_defaults();
    return option_values.older_stamp;
  }();
  // Each case is parsed from fresh defaults, and its lambda then reads the globals through `s` and
  // `v`.
  const OptionCase cases[] = {
      {"-r sets recurse", {"-r"}, [&] { EXPECT_EQ(s.recurse, 1); }},
      {"-rr toggles twice", {"-rr"}, [&] { EXPECT_EQ(s.recurse, 0); }},
      {"-r -r toggles twice", {"-r", "-r"}, [&] { EXPECT_EQ(s.recurse, 0); }},
      {"+r always sets", {"-r", "+r"}, [&] { EXPECT_EQ(s.recurse, 1); }},
      {"-d 9 is the character 9", {"-d", "9"}, [&] {
         EXPECT_EQ(s.delimiter, 1);
         EXPECT_EQ(v.delimiter_char, '9');
       }},
      {"-d 09 is a tab", {"-d", "09"}, [&] { EXPECT_EQ(v.delimiter_char, '\t'); }},
      {"-d124 is a bar", {"-d124"}, [&] { EXPECT_EQ(v.delimiter_char, '|'); }},
      {"-d=; attached with =", {"-d=;"}, [&] { EXPECT_EQ(v.delimiter_char, ';'); }},
      {"-t w last write", {"-t", "w"}, [&] {
         EXPECT_EQ(s.time_kind, 'w');
         EXPECT_EQ(s.show_times, 1);
         EXPECT_EQ(s.seconds, 0);
       }},
      {"-tw last write", {"-tw"}, [&] { EXPECT_EQ(s.time_kind, 'w'); }},
      {"-tW adds seconds", {"-tW"}, [&] {
         EXPECT_EQ(s.time_kind, 'w');
         EXPECT_EQ(s.seconds, 1);
       }},
      {"-t0 switches all time output off", {"-z", "-t3", "-t0"}, [&] {
         EXPECT_EQ(s.time_kind, '0');
         EXPECT_EQ(s.show_times, 0);
         EXPECT_EQ(s.all_times, 0);
         EXPECT_EQ(s.zulu, 0);
       }},
      {"-t3 all times", {"-t3"}, [&] { EXPECT_EQ(s.all_times, 1); }},
      {"-tar: one character, then options", {"-tar"}, [&] {
         EXPECT_EQ(s.time_kind, 'a');
         EXPECT_EQ(s.recurse, 1);
       }},
      {"-t x stores any character", {"-t", "xyz"}, [&] { EXPECT_EQ(s.time_kind, 'x'); }},
      {"+t hides times", {"-tc", "+t"}, [&] {
         EXPECT_EQ(s.show_times, 0);
         EXPECT_EQ(s.time_kind, 'w');
       }},
      {"-T a sets reverse", {"-T", "a"}, [&] {
         EXPECT_EQ(s.reverse, 1);
         EXPECT_EQ(s.time_kind, 'a');
       }},
      {"-x replaces earlier patterns", {"-x", "*.bak", "-x", "*.tmp"}, [&] {
         EXPECT_EQ(s.exclude, 1);
         EXPECT_EQ(v.exclude_list, (std::vector<std::string>{"*.TMP"}));
       }},
      {"-x takes a list, upper-cased", {"-x", "*.bak", "a*", "-r"}, [&] {
         EXPECT_EQ(v.exclude_list, (std::vector<std::string>{"*.BAK", "A*"}));
         EXPECT_EQ(s.recurse, 1);
       }},
      {"-o stdout after -a", {"-a", "-o", "stdout"}, [&] {
         EXPECT_EQ(s.output, -1);
         EXPECT_EQ(s.append, 0);
       }},
      {"-o STDOUT any case", {"-oSTDOUT"}, [&] { EXPECT_EQ(s.output, -1); }},
      {"-o name is made full", {"-o", "out.txt"}, [&] {
         EXPECT_EQ(s.output, 1);
         EXPECT_EQ(v.output_name, platform::current_directory() + kSep + "out.txt");
         EXPECT_EQ(v.output_drive, std::toupper(static_cast<unsigned char>(v.output_name[0])) - 'A');
       }},
      {"-O sets append", {"-O", "out.txt"}, [&] {
         EXPECT_EQ(s.append, 1);
         EXPECT_EQ(s.output, 1);
       }},
      {"+o switches output off, takes no value", {"-o", "x.txt", "+or"}, [&] {
         EXPECT_EQ(s.output, 0);
         EXPECT_EQ(s.append, 0);
         EXPECT_EQ(s.recurse, 1);
       }},
      {"-V alone makes | the delimiter", {"-V"}, [&] {
         EXPECT_EQ(s.delimiter, 1);
         EXPECT_EQ(v.delimiter_char, '|');
       }},
      {"-V -w 30: -w clears variable", {"-V", "-w", "30"}, [&] {
         EXPECT_EQ(s.variable, 0);
         EXPECT_EQ(s.delimiter, 0);
         EXPECT_EQ(v.delimiter_char, ' ');
       }},
      {"-V keeps a chosen delimiter", {"-V", "-d", ";"}, [&] { EXPECT_EQ(v.delimiter_char, ';'); }},
      {"-w30", {"-w30"}, [&] {
         EXPECT_EQ(s.width, 30);
         EXPECT_EQ(s.width_given, 30);
         EXPECT_EQ(v.width_mode, 1);
         EXPECT_EQ(s.width_zero, 0);
       }},
      {"-w=40", {"-w=40"}, [&] { EXPECT_EQ(s.width, 40); }},
      {"-w takes a value beginning with -", {"-w", "-5"}, [&] { EXPECT_EQ(s.width, -5); }},
      {"-w 0 marks width_zero", {"-w", "0"}, [&] { EXPECT_EQ(s.width_zero, 1); }},
      {"+w sets width mode 1", {"-W", "9", "+w"}, [&] { EXPECT_EQ(v.width_mode, 1); }},
      {"-W counts twice and clears auto width", {"-M", "-V", "-W", "50"}, [&] {
         EXPECT_EQ(v.width_mode, 2);
         EXPECT_EQ(s.auto_width, 0);
         EXPECT_EQ(s.variable, 0);
         EXPECT_EQ(s.width, 50);
       }},
      {"-M with -w keeps auto width", {"-M", "-w", "10"}, [&] { EXPECT_EQ(s.auto_width, 1); }},
      {"-N with width mode 1 raises it to 2", {"-N", "-w", "10"}, [&] {
         EXPECT_EQ(s.path_only, 1);
         EXPECT_EQ(v.width_mode, 2);
       }},
      {"-8", {"-8"}, [&] {
         EXPECT_EQ(s.short_names, 1);
         EXPECT_EQ(s.short_name_mode, 0);
         EXPECT_EQ(v.short_name_len, 75);
       }},
      {"-88", {"-88"}, [&] { EXPECT_EQ(s.short_name_mode, 1); }},
      {"-8832e", {"-8832e"}, [&] {
         EXPECT_EQ(s.short_name_mode, 2);
         EXPECT_EQ(v.short_name_len, 32);
         EXPECT_EQ(s.ext, 1);
       }},
      {"-8r: a letter after one 8 is an option", {"-8r"}, [&] { EXPECT_EQ(s.recurse, 1); }},
      {"-9 -b -c -R", {"-9bcR"}, [&] {
         EXPECT_EQ(s.nine, 1);
         EXPECT_EQ(s.fdi, 1);
         EXPECT_EQ(v.displace, 512);
         EXPECT_EQ(s.crc, 1);
         EXPECT_EQ(s.sha1, 0);
         EXPECT_EQ(s.hash, 0);
         EXPECT_EQ(s.reset, 1);
       }},
      {"+a clears append", {"-a", "+a"}, [&] { EXPECT_EQ(s.append, 0); }},
      {"-C comment", {"-C", "case 42"}, [&] {
         EXPECT_EQ(s.comment, 1);
         EXPECT_EQ(v.comment_text, "case 42");
       }},
      {"-C keeps 2599 characters", {"-C" + std::string(3000, 'c')}, [&] {
         EXPECT_EQ(v.comment_text.size(), 2599u);
       }},
      {"-D start,count", {"-D", "100,50c"}, [&] {
         EXPECT_EQ(v.displace, 100);
         EXPECT_EQ(v.displace_end, 150);
         EXPECT_EQ(v.displace_count, 1);
       }},
      {"-D start,offset", {"-D100,50O"}, [&] {
         EXPECT_EQ(v.displace_end, 50);
         EXPECT_EQ(v.displace_count, 0);
       }},
      {"-D start,count past the 32-bit top is held there", {"-D1,3333333350c"}, [&] {
         EXPECT_EQ(v.displace, 1);
         EXPECT_EQ(v.displace_end, 2147483647);
       }},
      {"-D start,count past the 32-bit bottom is held there", {"-D-5,-2147483648c"}, [&] {
         EXPECT_EQ(v.displace, -5);
         EXPECT_EQ(v.displace_end, -2147483647 - 1);
       }},
      {"-G and -L sizes", {"-G", "100", "-L200"}, [&] {
         EXPECT_EQ(s.greater, 1);
         EXPECT_EQ(v.greater_size, 100);
         EXPECT_EQ(s.less_than, 1);
         EXPECT_EQ(v.less_size, 200);
       }},
      {"-g 30 days", {"-g", "30"}, [&] {
         EXPECT_EQ(s.aging, 1);
         EXPECT_EQ(s.older_date, 1);
         EXPECT_EQ(v.older_days, 30);
         EXPECT_EQ(v.older_stamp, default_older);
       }},
      {"-l date with a", {"-l", "10-20-2005a"}, [&] {
         EXPECT_EQ(s.newer_date, 1);
         EXPECT_EQ(v.date_use_access, 1);
         EXPECT_EQ(v.newer_stamp, calendar_to_file_time(10, 20, 2005));
         EXPECT_EQ(v.newer_days, days_before_today("10-20-2005"));
       }},
      {"-m toggles, +m sets", {"-m"}, [&] { EXPECT_EQ(s.show_times, 0); }},
      {"+m sets show_times", {"-m", "+m"}, [&] { EXPECT_EQ(s.show_times, 1); }},
      {"-n toggles, +n clears", {"-n", "-N", "+N"}, [&] {
         EXPECT_EQ(s.name_only, 1);
         EXPECT_EQ(s.path_only, 0);
       }},
      {"-P toggles", {"-PP", "-P"}, [&] { EXPECT_EQ(s.pause, 1); }},
      {"-q-rh", {"-q-rh"}, [&] {
         EXPECT_EQ(s.attributes, 1);
         EXPECT_EQ(v.attrib_exclude, 3);
       }},
      {"-q+AsE", {"-q+AsE"}, [&] { EXPECT_EQ(v.attrib_include, 32 + 4 + 16384); }},
      {"-q-0", {"-q-0"}, [&] { EXPECT_EQ(v.attrib_exclude, 16419); }},
      {"-q+n", {"-q+r", "-q+n"}, [&] {
         EXPECT_EQ(v.attrib_include, 0);
         EXPECT_EQ(v.attrib_exclude, 16419);
       }},
      {"-qr: no sign, r is an option", {"-qr"}, [&] {
         EXPECT_EQ(s.attributes, 1);
         EXPECT_EQ(s.recurse, 1);
       }},
      {"-v counts", {"-v", "-vv"}, [&] { EXPECT_EQ(s.silent, 3); }},
      {"-X", {"-X"}, [&] { EXPECT_EQ(s.x_mode, 1); }},
      {"-Xtext", {"-Xabc"}, [&] { EXPECT_EQ(s.x_mode, 2); }},
      {"-z brings times back", {"-tc", "-m", "-z"}, [&] {
         EXPECT_EQ(s.zulu, 1);
         EXPECT_EQ(s.show_times, 1);
         EXPECT_EQ(s.time_kind, 'w');
       }},
      {"-Z", {"-Z"}, [&] { EXPECT_EQ(s.zulu, 1); }},
      {"-1 names the accounting file, opened at the end", {"-1", acct}, [&] {
         EXPECT_EQ(s.accounting, 1);
         EXPECT_EQ(v.acct_path, acct);
         ASSERT_NE(v.acct_file, nullptr);
         std::fclose(option_values.acct_file);
         option_values.acct_file = nullptr;
         std::remove(acct.c_str());
       }},
      {"+1 clears accounting", {"-1" + acct, "+1"}, [&] {
         EXPECT_EQ(s.accounting, 0);
         EXPECT_EQ(v.acct_file, nullptr);
       }},
      {"lone - and + are ignored", {"-", "+", "-r"}, [&] { EXPECT_EQ(s.recurse, 1); }},
      {"-.ini: the next argument is an option whatever it begins with", {"-.ini", "zr"}, [&] {
         EXPECT_EQ(s.recurse, 1);
         EXPECT_EQ(s.zulu, 0);
       }},
      {"-f list", {"-f", "*.htm", "*.html", "*.htm", "-r"}, [&] {
         EXPECT_EQ(v.file_spec_list, (std::vector<std::string>{"*.htm", "*.html"}));
         EXPECT_EQ(s.recurse, 1);
       }},
      {"-f attached first item", {"-f*.txt", "*.c"}, [&] {
         EXPECT_EQ(v.file_spec_list, (std::vector<std::string>{"*.txt", "*.c"}));
       }},
      {"-f with no item leaves the default", {"-f", "-r"}, [&] {
         EXPECT_EQ(v.file_spec_list, (std::vector<std::string>{"*.*"}));
       }},
  };
  // A case fails if the run ended or anything was printed to standard output. Captured output is
  // shown only when the run ended.
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = parse(c.args);
    ASSERT_EQ(o.reason, -1) << o.out << o.err;
    EXPECT_EQ(o.out, "");
    c.check();
  }
}

// "-.ini" keeps any INI file on the machine out of the defaults. A result of 1 means no plain
// arguments were given.
TEST(OptionsTest, NoOptionsLeaveTheDefaults) {
  Outcome o = parse({"-.ini"});
  ASSERT_EQ(o.reason, -1);
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(settings.time_kind, 'w');
  EXPECT_EQ(settings.show_times, 1);
  EXPECT_EQ(settings.recurse, 0);
  EXPECT_EQ(settings.output, 0);
  EXPECT_EQ(settings.delimiter, 0);
  EXPECT_EQ(option_values.delimiter_char, ' ');
  EXPECT_EQ(option_values.short_name_len, 75);
  EXPECT_EQ(option_values.file_spec_list, (std::vector<std::string>{"*.*"}));
  EXPECT_TRUE(option_values.path_list.empty());
  EXPECT_EQ(option_values.newer_stamp, calendar_to_file_time(1, 1, 1980));
}

// Lists far longer than the 128 excludes are accepted for patterns and start paths.
TEST(OptionsTest, ManyListItemsGrowTheLists) {
  std::vector<std::string> args = {"-f"};
  for (int i = 0; i < 700; ++i) args.push_back("*." + std::to_string(i));
  args.push_back("-p");
  for (int i = 0; i < 400; ++i) args.push_back("dir" + std::to_string(i));
  Outcome o = parse(args);
  ASSERT_EQ(o.reason, -1);
  EXPECT_EQ(option_values.file_spec_list.size(), 700u);
  EXPECT_EQ(option_values.path_list.size(), 400u);
}

TEST(OptionsTest, LongOptionsApplyInOrderAndARefusalEndsTheRun) {
  // The bare "--" is reported and ignored without ending the run. The long option and -r apply in
  // order, so recurse ends at 0.
  Outcome o = parse({"--recurse", "-r", "--"});
  ASSERT_EQ(o.reason, -1);
  EXPECT_EQ(o.out,
            "\nIllegal or incomplete minusminus option of \"--\" IGNORED\n"
            "Please check the option compatability and rerun if necessary\n");
  EXPECT_EQ(settings.recurse, 0);  // --recurse, then -r toggles it off

  // The -x clears the earlier --exclude, and --not then adds to the new list.
  o = parse({"--exclude=*.tmp", "-x", "*.bak", "--not=*.old"});
  EXPECT_EQ(option_values.exclude_list, (std::vector<std::string>{"*.BAK", "*.OLD"}));

  o = parse({"-a", "--output=report.txt"});
  EXPECT_EQ(settings.append, 0);

  // A refused long option ends the run with reason 5. The message shows the text after "--"
  // without a newline.
  o = parse({"--recurse=On"});
  EXPECT_EQ(o.reason, 5);
  EXPECT_EQ(o.out, "\nIllegal option: recurse=On");
  o = parse({"--output"});
  EXPECT_EQ(o.reason, 5);
  EXPECT_EQ(o.out, "\nIllegal option: output");
}

TEST(OptionsTest, StreamLongOptionTakesOnOrOff) {
  struct Case {
    const char* arg;
    int reason;  // -1: accepted
    int stream;
    std::string out;
  };
  // Each entry holds an argument, the expected reason (-1 when accepted), the `stream` value and
  // the exact output. The cases cover abbreviation, case, and "=ON"/"=OFF" values.
  const Case cases[] = {
      {"--stream", -1, 1, ""},
      {"--str", -1, 1, ""},
      {"--STREAM", -1, 1, ""},
      {"--stream=", 5, 0, "\nIllegal option: stream="},
      {"--stream=ON", -1, 1, ""},
      {"--stream=on", -1, 1, ""},
      {"--stream=OFF", -1, 0, ""},
      {"--str=off", -1, 0, ""},
      {"--stream=Off", 5, 0, "\nIllegal option: stream=Off"},
      {"--stream=yes", 5, 0, "\nIllegal option: stream=yes"},
      {"--Stream", -1, 0,
       "\nIllegal or incomplete minusminus option of \"--Stream\" IGNORED\n"
       "Please check the option compatability and rerun if necessary\n"},
  };
  for (const Case& c : cases) {
    Outcome o = parse({c.arg});
    EXPECT_EQ(o.reason, c.reason) << c.arg;
    EXPECT_EQ(o.out, c.out) << c.arg;
    if (c.reason == -1) {
      EXPECT_EQ(settings.stream, c.stream) << c.arg;
    }
  }
  // Two accepted forms in a row leave the value of the later one.
  parse({"--stream", "--stream=OFF"});
  EXPECT_EQ(settings.stream, 0) << "the last one given wins";
}

TEST(OptionsTest, ExclusionLimitIs128) {
  std::vector<std::string> args = {"-x"};
  // Exactly 128 patterns are accepted; the 129th added below makes the same call end the run.
  for (int i = 0; i < 128; ++i) args.push_back("*." + std::to_string(i));
  Outcome ok = parse(args);
  EXPECT_EQ(ok.reason, -1);
  EXPECT_EQ(option_values.exclude_list.size(), 128u);

  args.push_back("*.last");
  Outcome refused = parse(args);
  EXPECT_EQ(refused.reason, 5);
  EXPECT_EQ(refused.out, "\nYou have too many -eXclude file types.\nMax exclude types is 128\n");
}

struct ErrorCase {
  const char* what;
  std::vector<std::string> args;
  std::string out;
  std::string err;
};

TEST(OptionsTest, ErrorsEndTheRunWithReason5) {
  // This is the text after the item in the extra-argument message. It is shared by the two cases
  // that print it.
  const std::string extra_tail =
      "\"\nat the end of the command line\n"
      "Please check your syntax, and correct to problem.\n";
  const ErrorCase cases[] = {
      {"unknown letter", {"-k"}, "\nIllegal option k\n", ""},
      {"unknown letter inside", {"-rk9"}, "\nIllegal option k9\n", ""},
      {"S is not an option here", {"-S"}, "\nIllegal option S\n", ""},
      {"plain argument after an option", {"-r", "stray"},
       "\nThere appears to be an extra or eroneous item \"stray" + extra_tail, ""},
      {"absolute path after an option: '/' starts no option",
       {"-r", kSep + "tmp" + kSep + "x"},
       "\nThere appears to be an extra or eroneous item \"" + kSep + "tmp" + kSep + "x" + extra_tail,
       ""},
      {"separator in a file type", {"-f", "*.htm", "a" + kSep + "b"}, "",
       "Can't have a \\ in the file type option\n"},
      {"-D missing", {"-D"}, "", ""},
      {"-D value beginning with -", {"-D", "-1"}, "", ""},
      {"-d missing", {"-d"}, "", ""},
      {"-d value beginning with -", {"-d", "-"}, "", ""},
      {"-d= names nothing", {"-d="}, "", ""},
      {"-G missing", {"-G"}, "", ""},
      {"-L missing", {"-L", "-r"}, "", ""},
      {"-o missing", {"-o"}, "", ""},
      {"-O value beginning with -", {"-O", "-r"}, "", ""},
      {"-t missing", {"-t"}, "", ""},
      {"-T missing", {"-T"}, "", ""},
      {"-w missing", {"-w"}, "", ""},
      {"-W missing", {"-W"}, "", ""},
  };
  // Each case must end the run with reason 5 and print exactly the given text on each stream.
  // Missing values print nothing at all.
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = parse(c.args);
    EXPECT_EQ(o.reason, 5);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
  }
}

// Each test gets a real directory containing a "sub" directory, because a plain argument is a
// start path only if it exists as a directory.
class PlainArgumentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = (std::filesystem::temp_directory_path() / "options_test_plain").string();
    std::filesystem::create_directories(dir_ + kSep + "sub");
  }
  void TearDown() override {
    // The error code keeps a failed cleanup from throwing in TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir_;
};

TEST_F(PlainArgumentsTest, DirectoryAndPatternAreSplit) {
  Outcome o = parse({dir_ + kSep + "*.htm", "-r"});
  ASSERT_EQ(o.reason, -1) << o.out;
  // A result of 2 counts one plain argument; "-r" after it is still applied.
  EXPECT_EQ(o.result, 2);
  EXPECT_EQ(option_values.path_list, (std::vector<std::string>{dir_}));
  EXPECT_EQ(option_values.file_spec_list, (std::vector<std::string>{"*.htm"}));
  EXPECT_EQ(settings.recurse, 1);
}

TEST_F(PlainArgumentsTest, PatternAloneUsesTheCurrentDirectory) {
  Outcome o = parse({"*.htm"});
  ASSERT_EQ(o.reason, -1);
  EXPECT_EQ(option_values.path_list, (std::vector<std::string>{platform::current_directory()}));
  EXPECT_EQ(option_values.file_spec_list, (std::vector<std::string>{"*.htm"}));
}

TEST_F(PlainArgumentsTest, ExistingDirectoryIsAStartPath) {
  // The same directory with and without a trailing separator is stored once. The three plain
  // arguments give a result of 4.
  Outcome o = parse({dir_ + kSep + "sub" + kSep, dir_ + kSep + "sub", dir_});
  ASSERT_EQ(o.reason, -1);
  EXPECT_EQ(o.result, 4);
  EXPECT_EQ(option_values.path_list,
            (std::vector<std::string>{dir_ + kSep + "sub", dir_}));
  // None of these arguments named a pattern, so reconciliation adds the default "*.*".
  EXPECT_EQ(option_values.file_spec_list, (std::vector<std::string>{"*.*"}));
}

TEST_F(PlainArgumentsTest, NameThatIsNoDirectoryIsAFileType) {
  // "page.htm" does not exist as a directory, so it is split into the directory and a pattern.
  Outcome o = parse({dir_ + kSep + "page.htm"});
  ASSERT_EQ(o.reason, -1);
  EXPECT_EQ(option_values.path_list, (std::vector<std::string>{dir_}));
  EXPECT_EQ(option_values.file_spec_list, (std::vector<std::string>{"page.htm"}));
}

TEST_F(PlainArgumentsTest, LongPathsAreKeptWhole) {
  // This builds a directory path over 3000 characters. It does not have to exist, because the
  // argument holds a '*'.
  std::string long_dir = dir_;
  while (long_dir.size() < 3000) long_dir += kSep + std::string(100, 'd');
  Outcome o = parse({long_dir + kSep + "*.htm"});
  ASSERT_EQ(o.reason, -1);
  EXPECT_EQ(option_values.path_list, (std::vector<std::string>{long_dir}));
}

TEST(AddStartPathTest, OneTrailingSeparatorGoesButThePosixRootStays) {
  option_values = OptionValues{};
  // "/" on POSIX; the current drive's root ("C:\") on Windows, which loses
  // its separator like any other path and gets it back before the walk.
  const std::string root = platform::full_path(kSep);
  add_start_path(root);
  add_start_path(root + "tmp" + kSep);
  add_start_path(root + "tmp");
  // A multi-character root is stored without its final separator; "/" is stored as it is.
  const std::string stored_root = root.size() > 1 ? root.substr(0, root.size() - 1) : root;
  EXPECT_EQ(option_values.path_list, (std::vector<std::string>{stored_root, root + "tmp"}));
}

TEST(AddStartPathTest, EmptyTextIsTheCurrentDirectory) {
  option_values = OptionValues{};
  add_start_path("");
  // An empty argument is made a full path, which gives the current directory.
  EXPECT_EQ(option_values.path_list, (std::vector<std::string>{platform::current_directory()}));
}

using OptionsDeathTest = ::testing::Test;

TEST(OptionsDeathTest, HelpScreensAndUsageEndWithCode5) {
  // The "threadsafe" style runs each child from the start of the test binary, not as a fork of the
  // running process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each argument list ends in a help screen, a usage screen or a direct exit, not in a `RunEnded`
  // that `parse` could catch.
  const std::vector<std::vector<std::string>> cases = {
      {},                      // no argument: the program's usage
      {"-?"},                  // help request
      {"/?"},                  // help request in the other form
      {"-r", "-?"},            // option list
      {"-@"},                  // notice
      {"-x"},                  // -x without a pattern
      {"-x", "-r"},            // -x whose first item is an option
      {"-1"},                  // missing values that show the option list
      {"-C", "-r"},
      {"-g"},
      {"-l", "-5"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    // The child calls `parse_in_child`, which exits with the reason; every case expects code 5 and
    // does not check output.
    EXPECT_EXIT(parse_in_child(args), ::testing::ExitedWithCode(5), "");
  }
}

}  // namespace
