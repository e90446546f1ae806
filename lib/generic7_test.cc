// Tests of Generic7's text, environment, console and volume functions.
#include "lib/generic7.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/generic7_internal.h"
#include "platform/fs.h"
#include "platform/path.h"
#include "tests/test_hooks.h"

namespace {

// Sets an environment variable for the rest of the test binary. putenv
// keeps the string itself on some systems, so it lives as long as the
// process.
void put_env(const std::string& name, const std::string& value) {
  // A deque never moves its existing elements when one is pushed at the back, so every string
  // handed to putenv earlier stays valid at the same address.
  static std::deque<std::string> keep;
  keep.push_back(name + "=" + value);
  // putenv takes a writable char*, so the string's own first character is passed; a nonzero return
  // fails the calling test.
  ASSERT_EQ(putenv(&keep.back()[0]), 0);
}

// A name part no other run of this binary uses at the same time.
std::string unique_suffix() {
  // The clock count keeps apart runs of the binary at the same time; the counter keeps apart two
  // calls that fall in the same clock tick.
  static int counter = 0;
  return std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "_" +
         std::to_string(++counter);
}

// Everything written to `stream` by `write`, read back from a temporary
// file.
template <typename F>
std::string written_to_file(F write) {
  // std::tmpfile opens a binary update file that is removed when it is closed, so nothing stays in
  // the temporary directory.
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  // EXPECT_NE has already failed the test; returning here keeps `write` from getting a null
  // stream.
  if (f == nullptr) return std::string();
  write(f);
  // Flushing and then rewinding lets the reads below see every byte written, starting at offset 0.
  std::fflush(f);
  std::rewind(f);
  std::string out;
  int c;
  while ((c = std::fgetc(f)) != EOF) out += static_cast<char>(c);
  std::fclose(f);
  return out;
}

// ---- grouped number family -------------------------------------------

TEST(FormatGroupedLong, Cases) {
  struct Case {
    long value;
    int group;
    const char* want;
  } cases[] = {
      {0, 1, "0"},
      {7, 1, "7"},
      {999, 1, "999"},
      {1000, 1, "1,000"},
      {100000, 1, "100,000"},
      {1234567, 1, "1,234,567"},
      {1234567, 0, "1234567"},
      {2147483647L, 1, "2,147,483,647"},  // widest 32-bit value
      {-1, 1, "-1"},                      // sign in front, digits grouped
      {-999, 1, "-999"},
      {-1234, 1, "-1,234"},
      {-2147483647L - 1, 1, "-2,147,483,648"},
      {-1234, 0, "-1234"},
  };
  // Each failure names its value and group, so the failing row can be found among the cases.
  for (const Case& c : cases) {
    EXPECT_EQ(format_grouped_long(c.value, c.group), c.want)
        << "value " << c.value << " group " << c.group;
  }
}

// format_grouped_long groups std::to_string's text. The digits are cut where (n - i) % 3 == 0, so
// "1234567" (n = 7) gets commas before i = 1 and i = 4, giving "1,234,567".
TEST(FormatGroupedLong, WideLongKeepsAllDigits) {
  // Values above 2,147,483,647 exist only where long has 64 bits.
  if (sizeof(long) < 8) GTEST_SKIP() << "long is 32 bits here";
  long eleven_digits = 1234567890L;
  eleven_digits = eleven_digits * 10 + 1;  // reached only where long is wide
  // Cutting "%ld" to 10 characters would give 1,234,567,890.
  EXPECT_EQ(format_grouped_long(eleven_digits, 1), "12,345,678,901");
  // The most negative long keeps its '-' in front, and all 19 digits after it are grouped.
  EXPECT_EQ(format_grouped_long(LONG_MIN, 1), "-9,223,372,036,854,775,808");
}

TEST(FormatGroupedInt, Cases) {
  struct Case {
    int value;
    const char* want;
  } cases[] = {
      {0, "0"},       {12, "12"},  {1000, "1,000"}, {INT_MAX, "2,147,483,647"},
      {-100, "-100"}, {-1000, "-1,000"}, {INT_MIN, "-2,147,483,648"},
  };
  // format_grouped_int takes no group flag; its text is always grouped, and INT_MIN keeps its
  // sign.
  for (const Case& c : cases) EXPECT_EQ(format_grouped_int(c.value), c.want) << c.value;
}

// "%.0f" rounds before the digits are grouped. For example, 999.6 gives "1000" and then "1,000",
// while 999.4 gives "999".
TEST(FormatGroupedWhole, Cases) {
  struct Case {
    double value;
    int group;
    const char* want;
  } cases[] = {
      {0.0, 1, "0"},
      {999.4, 1, "999"},
      {999.6, 1, "1,000"},  // rounded, then grouped
      {1234.6, 1, "1,235"},
      {1234567.0, 0, "1234567"},
      {1152921504606846976.0, 1, "1,152,921,504,606,846,976"},  // 2^60
      {-1234567.0, 1, "-1,234,567"},
      {1e30, 0, "1000000000000000019884624838656"},  // beyond the grouped limit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_grouped_whole(c.value, c.group), c.want)
        << "value " << c.value << " group " << c.group;
  }
  // Not a number of digits: no commas are put into it.
  std::string inf = format_grouped_whole(HUGE_VAL, 1);
  EXPECT_EQ(inf.find(','), std::string::npos) << inf;
}

// std::trunc cuts toward zero, so -1234.7 gives -1234. For -0.5 it gives -0.0, which compares
// equal to 0.0 and is replaced by +0.0, so "0" is printed.
TEST(FormatGroupedDouble, Cases) {
  struct Case {
    double value;
    int group;
    const char* want;
  } cases[] = {
      {0.0, 1, "0"},
      {1.0, 1, "1"},
      {1234.99, 1, "1,234"},  // integer part, cut not rounded
      {999999.9, 1, "999,999"},
      {1234567.8, 0, "1234567"},
      {576460752303423488.0, 1, "576,460,752,303,423,488"},  // 2^59, below 10^18
      {0.5, 1, "0"},    // below 1: the integer part
      {-0.5, 1, "0"},   // no "-0"
      {-1234.7, 1, "-1,234"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_grouped_double(c.value, c.group), c.want)
        << "value " << c.value << " group " << c.group;
  }
}

// ---- text helpers ------------------------------------------------------

TEST(TrimBlanks, Cases) {
  struct Case {
    const char* text;
    int leading;
    const char* want;
  } cases[] = {
      {"  ab  ", 0, "  ab"},
      {"  ab  ", 1, "ab"},
      {"a b ", 1, "a b"},        // inner blanks stay
      {"    ", 0, ""},           // all blank
      {"    ", 1, ""},
      {"", 1, ""},
      {"abc", 1, "abc"},
      {"\tab \t", 1, "\tab \t"},  // only ' ' is a blank
      {" \t", 1, "\t"},
  };
  for (const Case& c : cases) {
    // The terminator is part of the string's own characters, so trim_blanks can write within buf's
    // size. EXPECT_STREQ then reads only up to the first NUL, which is where the trimmed text must
    // end.
    std::string buf(c.text);
    buf += '\0';
    // A `leading` of 0 trims only trailing blanks and 1 trims both ends; the return value must be
    // the new length.
    int len = trim_blanks(&buf[0], c.leading);
    EXPECT_STREQ(buf.c_str(), c.want) << "[" << c.text << "] leading " << c.leading;
    EXPECT_EQ(len, static_cast<int>(std::strlen(c.want))) << "[" << c.text << "]";
  }
}

// Each character of the set is looked for in turn, and the first one present wins. With set ";,"
// on "a,b;c", ';' is found at 3 before ',' is ever tried.
TEST(FindFirstOfSet, SetOrderDecides) {
  struct Case {
    const char* text;
    const char* set;
    int want;  // offset into text, -1 for null
  } cases[] = {
      {"a,b;c", ";,", 3},  // the semicolon, though the comma comes first
      {"a,b;c", ",;", 1},
      {"a,b;c", "z;", 3},
      {"a,b;c", "xyz", -1},
      {"a,b;c", "", -1},  // empty set
      {"", ",", -1},
      {"a,b,c", ",", 1},  // the first occurrence
  };
  for (const Case& c : cases) {
    const char* hit = find_first_of_set(c.text, c.set);
    // The hit is turned into an offset so that a failure prints a number, not a pointer.
    int got = hit == nullptr ? -1 : static_cast<int>(hit - c.text);
    EXPECT_EQ(got, c.want) << "text [" << c.text << "] set [" << c.set << "]";
  }
}

TEST(JoinHalves, Cases) {
  EXPECT_EQ(join_halves(0, 0), 0.0);
  EXPECT_EQ(join_halves(0, 4294967295u), 4294967295.0);
  EXPECT_EQ(join_halves(1, 0), 4294967296.0);
  // The high half is worth 2^32, so 2 * 4294967296 + 5 = 8589934597.
  EXPECT_EQ(join_halves(2, 5), 8589934597.0);
  // The literal 2^64 - 1 has no exact double and rounds to 2^64, so the result must round the same
  // way to compare equal.
  EXPECT_EQ(join_halves(4294967295u, 4294967295u), 18446744073709551615.0);
}

// ---- environment -------------------------------------------------------

TEST(EnvContains, Cases) {
  // These variables stay set for the rest of the test binary.
  put_env("G7_TEST_RESET", "on");
  put_env("G7_TEST_PHRASE", "Turn it On please");
  put_env("G7_TEST_EMPTY", "");
  struct Case {
    const char* name;
    const char* text;
    int exact;
    int want;
  } cases[] = {
      {"G7_TEST_RESET", "ON", 0, 1},
      {"G7_TEST_RESET", "ON", 1, 0},  // exact: case matters
      {"G7_TEST_RESET", "on", 1, 1},
      {"G7_TEST_PHRASE", "ON", 0, 1},  // anywhere in the value
      {"G7_TEST_PHRASE", "OFF", 0, 0},
      {"G7_TEST_PHRASE", "it On", 1, 1},
      {"G7_TEST_NEVER_SET_XYZ", "ON", 0, 0},  // absent
      {"G7_TEST_NEVER_SET_XYZ", "", 0, 0},
      {"G7_TEST_RESET", "", 0, 1},  // an empty text is contained
  };
  // A non-exact match ignores case and finds the text anywhere in the value. An exact match is
  // still a substring search, but it respects case. An absent variable gives 0, even for an empty
  // text.
  for (const Case& c : cases) {
    EXPECT_EQ(env_contains(c.name, c.text, c.exact), c.want)
        << c.name << " [" << c.text << "] exact " << c.exact;
  }
  std::string dummy;
  // An empty value may not survive putenv on every platform, so these checks run only where the
  // variable is still found.
  if (platform::get_env("G7_TEST_EMPTY", &dummy)) {
    EXPECT_EQ(env_contains("G7_TEST_EMPTY", "", 0), 1);
    EXPECT_EQ(env_contains("G7_TEST_EMPTY", "X", 0), 0);
  }
}

// The text is passed as a writable array, so a case-blind comparison that changed it in place
// would show here.
TEST(EnvContains, DoesNotChangeTheCallersText) {
  put_env("G7_TEST_WORD", "silent");
  char text[] = "silent";
  EXPECT_EQ(env_contains("G7_TEST_WORD", text, 0), 1);
  EXPECT_STREQ(text, "silent");
}

TEST(OsContains, CaseSensitive) {
  // This replaces OS for the rest of the binary; os_contains compares against it with case
  // respected.
  put_env("OS", "Windows_NT");
  EXPECT_EQ(os_contains("Windows"), 1);
  EXPECT_EQ(os_contains("windows"), 0);
  EXPECT_EQ(os_contains("Linux"), 0);
}

// ---- console output ----------------------------------------------------

TEST(PrintCentered, Cases) {
  struct Case {
    std::size_t length;
    int width;
    std::size_t blanks;
  } cases[] = {
      {33, 80, 23}, {81, 80, 0}, {80, 80, 0}, {79, 80, 0},
      {3, 10, 3},   {0, 80, 40}, {5, 0, 0},   {5, -4, 0},
  };
  // The blanks are (width - length) / 2 when the text is shorter than the width, and 0 otherwise.
  // For example, 80 - 33 = 47 gives 23 blanks and 10 - 3 = 7 gives 3. A zero or negative width
  // gives none, and the return value counts blanks plus text.
  for (const Case& c : cases) {
    std::string text(c.length, 'x');
    // Starting at -1 shows whether the lambda that calls print_centered ever ran.
    int count = -1;
    std::string out =
        written_to_file([&](std::FILE* f) { count = print_centered(f, text.c_str(), c.width); });
    EXPECT_EQ(out, std::string(c.blanks, ' ') + text) << c.length << " in " << c.width;
    EXPECT_EQ(count, static_cast<int>(c.blanks + c.length)) << c.length << " in " << c.width;
  }
}

// The difference in seconds is split into hours, minutes and seconds. For example, 90061 = 25 *
// 3600 + 60 + 1 gives "25 hrs. 1 mins. 1 secs"; hours never wrap into days.
TEST(PrintElapsed, Cases) {
  struct Case {
    std::int64_t start, finish;
    const char* want;
  } cases[] = {
      {100, 100, "\n Elapsed time: 0 hrs. 0 mins. 0 secs\n"},
      {0, 3725, "\n Elapsed time: 1 hrs. 2 mins. 5 secs\n"},
      {1000000000, 1000090061, "\n Elapsed time: 25 hrs. 1 mins. 1 secs\n"},
      {0, 3600LL * 1000000, "\n Elapsed time: 1000000 hrs. 0 mins. 0 secs\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    print_elapsed(c.start, c.finish);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.want);
  }
}

// ---- allocation ----------------------------------------------------------

TEST(AllocOrExit, GivesFourTimesTheSize) {
  // alloc_or_exit(n) must give 4 * n usable bytes. Filling all 40 bytes of a request for 10 checks
  // this, and std::free must be able to release the block.
  unsigned char* block = static_cast<unsigned char*>(alloc_or_exit(10));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0xAB, 40);  // all 4 * 10 bytes are usable
  EXPECT_EQ(block[39], 0xAB);
  std::free(block);
  // A request for zero bytes still gives a non-null block.
  void* empty = alloc_or_exit(0);
  EXPECT_NE(empty, nullptr);
  std::free(empty);
}

TEST(AllocOrExit, FailureReportsAndEndsWithReasonSix) {
  testing::internal::CaptureStderr();
  int reason = -1;
  // In the test build, fatal_exit arrives as a FatalExit exception carrying the reason, so the
  // process goes on and the test can inspect it.
  try {
    alloc_or_exit(-1);
  } catch (const FatalExit& e) {
    reason = e.reason;
  }
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(reason, 6);
  // The message names kGeneric7Source, not the build path. Its line number changes with edits, so
  // only digits are matched; GoogleTest's Windows regular expressions know \d but no brackets.
  EXPECT_TRUE(testing::internal::RE::FullMatch(
      err, testing::internal::RE("\ngeneric7\\.cc\n" + std::string(platform::kPathSep == '\\' ? "\\d+" : "[0-9]+") +
                                 "\nnot enough memory for buffer\n")))
      << err;
}

// ---- disk and volume -------------------------------------------------------

TEST(DiskFreeBytes, AsksForTheDriveRoot) {
  std::string root = std::string("C:") + platform::kPathSep;
  std::uint64_t direct = 0;
  // The platform's own answer for the drive root decides which of the two outcomes is expected.
  bool known = platform::disk_free_bytes(root, &direct);
  testing::internal::CaptureStderr();
  int reason = -1;
  std::uint64_t got = 0;
  try {
    got = disk_free_bytes('C');
  } catch (const FatalExit& e) {
    reason = e.reason;
  }
  std::string err = testing::internal::GetCapturedStderr();
  if (known) {
    EXPECT_EQ(reason, -1);
    EXPECT_GT(got, 0u);
    EXPECT_EQ(err, "");
  } else {
    // No such drive (always so where there are no drive letters).
    EXPECT_EQ(reason, 3);
    EXPECT_EQ(err, "can't get disk free space\n");
  }
}

// A path with a '$' share such as c$ has its root cut after that share's separator. A plain share,
// or a '$' at the very end, leaves the path whole.
TEST(VolumeRoot, Cases) {
  const std::string s(1, platform::kPathSep);
  struct Case {
    std::string path, want;
  } cases[] = {
      {s + s + "server" + s + "c$" + s + "dir" + s + "x", s + s + "server" + s + "c$" + s},
      {s + s + "server" + s + "share" + s + "x", s + s + "server" + s + "share" + s + "x"},
      {s + "a$", s + "a$"},  // the '$' is the last character
      {s + "data" + s + "x", s + "data" + s + "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(volume_root(c.path), c.want) << c.path;
  // The drive-letter case runs only where the platform knows drive letters.
  if (platform::has_drive_letter("c:" + s + "x")) {
    EXPECT_EQ(volume_root("c:" + s + "docs" + s + "x"), "c:" + s);
  }
  // A relative path stands for the volume it is really on.
  EXPECT_EQ(volume_root("docs"), volume_root(platform::full_path("docs")));
}

TEST(VolumeSerialText, FormatsTheSerialOrUnknown) {
  // The serial starts nonzero, so a reset to 0 on the unknown path can be seen.
  std::uint32_t serial = 0xDEADBEEF;
  std::string text = volume_serial_text(".", &serial);
  if (text == "*UNKNOWN*") {
    EXPECT_EQ(serial, 0u);
  } else {
    char want[16];
    // The high and low 16 bits print as four hex digits each; a serial of 0x12345678 gives
    // "1234-5678".
    std::snprintf(want, sizeof want, "%04X-%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    EXPECT_EQ(text, want);
  }
}

TEST(VolumeSerialText, OverlongRootIsUnknown) {
  std::uint32_t serial = 0xDEADBEEF;
  // One separator and 300 letters make a root of 301 characters, which must come back unknown with
  // the serial zeroed.
  std::string path = std::string(1, platform::kPathSep) + std::string(300, 'a');
  EXPECT_EQ(volume_serial_text(path.c_str(), &serial), "*UNKNOWN*");
  EXPECT_EQ(serial, 0u);
}

// ---- help file -------------------------------------------------------------

class HelpFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // A unique name keeps concurrent runs from sharing a directory, and PROG.hlp is the only help
    // file in it.
    dir_ = std::filesystem::temp_directory_path() / ("g7help_" + unique_suffix());
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "PROG.hlp") << "help";
  }
  // remove_all deletes the directory together with the help file inside it.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string in_dir(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(HelpFileTest, NameWithDirectory) {
  struct Case {
    std::string name;
    bool found;
  } cases[] = {
      {"PROG.EXE", true},     // extension replaced by .hlp
      {"PROG.x.y", true},     // cut at the first '.'
      {"PROG", true},         // no extension
      {"OTHER.EXE", false},   // no such help file
  };
  for (const Case& c : cases) {
    // The name's directory is searched for the part before the first '.' with ".hlp" added. When
    // found, the full path comes back; otherwise the result is "".
    std::string got = open_help_file(in_dir(c.name).c_str());
    if (c.found) {
      EXPECT_EQ(got, platform::full_path(in_dir("PROG.hlp"))) << c.name;
    } else {
      EXPECT_EQ(got, "") << c.name;
    }
  }
}

TEST(HelpFile, UnknownBareNameIsNotFound) {
  // A bare name with no help file beside it also gives "".
  EXPECT_EQ(open_help_file("g7_no_such_help_file_xyz.exe"), "");
}

// ---- keyboard and break ------------------------------------------------------

TEST(AbortKeyPressedDeathTest, NoKeyWaitingReadsNothing) {
  // Standard input is a file here, not a console: no key is ever waiting,
  // and the Esc in the file is left for whoever reads it.
  EXPECT_EXIT(
      {
        std::string path = (std::filesystem::temp_directory_path() /
                            ("g7key_" + unique_suffix()))
                               .string();
        { std::ofstream(path, std::ios::binary) << '\x1b'; }
        if (std::freopen(path.c_str(), "rb", stdin) == nullptr) std::_Exit(2);
        int pressed = abort_key_pressed();
        int next = std::getchar();
        std::remove(path.c_str());
        std::_Exit(pressed == 0 && next == 27 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Once the run is ending, no further break may end the process before the
// run end has done its work.
TEST(BreakHandlerDeathTest, FirstBreakSetsFlagLaterOnesAreIgnored) {
  // The child process installs the handler, raises SIGINT once to set the flag to 1, and then
  // raises three more. It must still be alive to print "still running" with the flag still 1.
  // std::_Exit ends the child without running GoogleTest's exit handlers.
  EXPECT_EXIT(
      {
        install_break_handler();
        if (break_requested != 0) std::_Exit(1);
        std::raise(SIGINT);
        if (break_requested != 1) std::_Exit(1);
        for (int i = 0; i < 3; ++i) std::raise(SIGINT);
        std::fputs("still running\n", stderr);
        std::_Exit(break_requested == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "still running");
}

}  // namespace
