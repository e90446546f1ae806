// End-to-end tests of the named streams of directories, on a real NTFS
// volume: an image made with mkntfs and mounted with ntfs-3g, whose
// "user." extended attributes are the streams of a directory.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::fixed_elapsed;
using e2e::NtfsVolume;
using e2e::quoted;
using e2e::run;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::shell;
using e2e::TempDir;

const std::string kExe = STRIPTAG_EXE;

// The times every directory with streams gets, and their forms in records.
constexpr const char* kWriteTime = "2020-01-02 03:04:05 UTC";
constexpr const char* kAccessTime = "2021-03-04 12:55:00 UTC";
// 2019-05-06 07:08:09 UTC as an NTFS file time, big-endian.
constexpr const char* kCreationTimeBe = "0x01d503da75b75280";

// Skips the test, saying why, when no NTFS volume can be had here; fails
// it instead where CI requires the volume tests to run.
#define REQUIRE_NTFS(volume)                                                          \
  do {                                                                                \
    if (e2e::target_is_windows())                                                     \
      GTEST_SKIP() << "the Windows build reads streams with BackupRead/BackupSeek, "  \
                      "which Wine does not implement";                                \
    if (!(volume).mounted()) {                                                        \
      if (e2e::ntfs_required()) FAIL() << "SUITE_REQUIRE_NTFS=1: " << (volume).why(); \
      GTEST_SKIP() << (volume).why();                                                 \
    }                                                                                 \
  } while (0)

void sh(const std::string& script) { ASSERT_EQ(shell(script), 0) << script; }

// Gives directory `dir` the stream NAME holding `size` bytes.
void add_stream(const std::string& dir, const std::string& name, int size) {
  sh("setfattr -n " + quoted("user." + name) + " -v \"$(head -c " + std::to_string(size) +
     " /dev/zero | tr '\\0' x)\" " + quoted(dir));
}

// Sets the three times of `dir`; last, since adding a stream changes them.
void set_times(const std::string& dir) {
  sh("touch -m -d " + quoted(kWriteTime) + " " + quoted(dir) + " && touch -a -d " +
     quoted(kAccessTime) + " " + quoted(dir) + " && setfattr -n system.ntfs_crtime_be -v " +
     kCreationTimeBe + " " + quoted(dir));
}

std::string long_name() { return std::string(250, 'L'); }

// The volume's tree: the root and "case" carry one stream each, "case/many"
// fourteen (more than ten, one with a name of 250 characters, one named in
// UTF-8, one empty), "case/plain" none.
void build_tree(const NtfsVolume& v) {
  const std::string root = v.root();
  sh("mkdir -p " + quoted(root + "/case/many") + " " + quoted(root + "/case/plain"));
  add_stream(root, "rootnote", 3);
  add_stream(root + "/case", "notes", 5);
  for (int i = 1; i <= 11; ++i) {
    std::string name = std::string("s") + (i < 10 ? "0" : "") + std::to_string(i);
    add_stream(root + "/case/many", name, i);
  }
  add_stream(root + "/case/many", long_name(), 7);
  add_stream(root + "/case/many", "\xc3\xa4-note", 2);
  add_stream(root + "/case/many", "empty", 0);
  set_times(root + "/case");
  set_times(root + "/case/many");
}

std::string padded(const std::string& text, size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// The size column: a blank, then the size right-aligned in 20 characters.
std::string size_col(const std::string& digits) { return std::string(21 - digits.size(), ' ') + digits; }

// The fields after the name column of a record with last-write times in
// UTC: size, date, time, zone, "Dadata".
std::string utc_tail(const std::string& digits) {
  return " " + size_col(digits) + " 01/02/2020 03:04w GMT Dadata \n";
}

TEST(NtfsStreams, EveryStreamOfEveryDirectoryWithTotalsAndRunEndLine) {
  NtfsVolume v;
  REQUIRE_NTFS(v);
  build_tree(v);
  const std::string c = v.root() + "/case";
  e2e::write_file(c + "/a.htm", "<p>A</p>");
  set_times(c);
  RunResult r = run(kExe, {"-r", "--stream", "-z", "-w", "60", "-o", "stdout", "-p", c});
  EXPECT_EQ(r.exit_code, 0) << r.out;

  const std::string m = c + "/many";
  std::string want = padded(c + ":notes", 60) + utc_tail("5");
  // As the volume lists them: names in NTFS order (upper-cased).
  want += padded(m + ":empty", 60) + utc_tail("0");
  // Too long for the column even when shortened: cut at its width.
  want += (v.root().substr(0, 2) + "/.../many:" + long_name()).substr(0, 60) + utc_tail("7");
  for (int i = 1; i <= 11; ++i) {
    std::string name = std::string("s") + (i < 10 ? "0" : "") + std::to_string(i);
    want += padded(m + ":" + name, 60) + utc_tail(std::to_string(i));
  }
  want += padded(m + ":\xc3\xa4-note", 60) + utc_tail("2");
  want += "\ncreated:  " + c + "/a.htm.ttx";
  want += "\n  2 directories, 16 files, 80 bytes: \n"
          " (Includes 15 Alternate Data Streams And 2 directories holding data streams)\n"
          "  Elapsed:  H hrs. M mins. S secs.\n\n";
  EXPECT_EQ(fixed_elapsed(r.out), want);
  const std::string err = fixed_elapsed(r.err);
  const std::string tail = "\n  2 directories, 16 files, 80 bytes: \n  Elapsed:  H hrs. M mins. S secs.\n\n";
  ASSERT_GE(err.size(), tail.size());
  EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
}

TEST(NtfsStreams, RecordLayoutsTimeKindsAndZones) {
  NtfsVolume v;
  REQUIRE_NTFS(v);
  build_tree(v);
  ASSERT_TRUE(v.remount_read_only()) << v.why();  // listing no longer touches times
  const std::string c = v.root() + "/case";
  const std::string n40 = padded(c + ":notes", 40);
  const std::string size5 = " " + size_col("5");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string record;
  };
  const std::string head = v.root().substr(0, 2);
  const Case cases[] = {
      {"local time in the zone TZ names", {"-w", "40"},
       n40 + size5 + " 01/02/2020 08:04w XST Dadata \n"},
      {"zulu: UTC and GMT", {"-w", "40", "-z"}, n40 + size5 + " 01/02/2020 03:04w GMT Dadata \n"},
      {"access time", {"-w", "40", "-z", "-t", "a"}, n40 + size5 + " 03/04/2021 12:55a GMT Dadata \n"},
      {"creation time", {"-w", "40", "-z", "-t", "c"}, n40 + size5 + " 05/06/2019 07:08c GMT Dadata \n"},
      {"m is the write time", {"-w", "40", "-z", "-t", "m"}, n40 + size5 + " 01/02/2020 03:04w GMT Dadata \n"},
      {"3: blanks for the times", {"-w", "40", "-t", "3"},
       n40 + size5 + " " + std::string(46, ' ') + " " + std::string(3, ' ') + " XST Dadata \n"},
      {"0: neither times nor zone", {"-w", "40", "-t", "0"}, n40 + size5 + " Dadata \n"},
      {"times off: the zone stays", {"-w", "40", "-m"}, n40 + size5 + " XST Dadata \n"},
      {"name only, padded to the width given", {"-w", "20", "-n", "-z"},
       "case:notes          " + size5 + " 01/02/2020 03:04w GMT Dadata \n"},
      {"path only", {"-w", "40", "-N"}, n40 + " \n"},
      {"short-name field", {"-w", "40", "-z", "-8"},
       n40 + size5 + " 01/02/2020 03:04w GMT Dadata " + std::string(16, ' ') + " \n"},
      {"delimiter", {"-w", "40", "-z", "-d", "|"}, padded(c + ":notes", 40) + "|" + size_col("5") +
                                                       "|01/02/2020|03:04w|GMT|Dadata|\n"},
      {"shortened to the width", {"-w", "20", "-z"},
       padded(head + "/.../case:notes", 20) + size5 + " 01/02/2020 03:04w GMT Dadata \n"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> args = {"--stream", "-f", "*.none", "-p", c};
    args.insert(args.end(), k.args.begin(), k.args.end());
    RunOptions o;
    o.env = {{"TZ", "XST-5"}};
    RunResult r = run(kExe, args, o);
    EXPECT_EQ(r.exit_code, 0) << k.what;
    EXPECT_EQ(r.out, k.record) << k.what;
    EXPECT_EQ(fixed_elapsed(r.err), "\n  1 directory, 1 files, 5 bytes: \n  Elapsed:  H hrs. M mins. S secs.\n\n")
        << k.what;
  }
}

TEST(NtfsStreams, NamesComeWholeAndRootsAreNeverExamined) {
  NtfsVolume v;
  REQUIRE_NTFS(v);
  build_tree(v);
  ASSERT_TRUE(v.remount_read_only()) << v.why();
  RunResult r = run(kExe, {"-r", "--stream", "-n", "-N", "-f", "*.none", "-p", v.root()});
  EXPECT_EQ(r.exit_code, 0);
  std::string want = "case:notes \n";
  want += "many:empty \nmany:" + long_name() + " \n";
  for (int i = 1; i <= 11; ++i)
    want += std::string("many:s") + (i < 10 ? "0" : "") + std::to_string(i) + " \n";
  want += "many:\xc3\xa4-note \n";
  EXPECT_EQ(r.out, want) << "no record of the root's stream rootnote";
}

TEST(NtfsStreams, DirectoriesOffNtfsHaveNoStreams) {
  NtfsVolume v;
  REQUIRE_NTFS(v);
  build_tree(v);
  ASSERT_TRUE(v.remount_read_only()) << v.why();
  TempDir t;
  // Where the temporary file system keeps user attributes, one stands in
  // for a stream; it is no stream and is not reported.
  shell("setfattr -n user.notes -v hello " + quoted(t.path()) + " 2>/dev/null");
  const std::vector<std::string> base = {"--stream", "-n", "-N", "-f", "*.none", "-p"};

  std::vector<std::string> args = base;
  args.insert(args.end(), {t.path(), v.root() + "/case"});
  RunResult r = run(kExe, args);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "") << "the first start path is not on NTFS: no streams at all";

  args = base;
  args.insert(args.end(), {v.root() + "/case", t.path()});
  r = run(kExe, args);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "case:notes \n") << "a directory off NTFS has none";

  r = run(kExe, {"-n", "-N", "-f", "*.none", "-p", v.root() + "/case"});
  EXPECT_EQ(r.out, "") << "stream reporting is off by default";
  r = run(kExe, {"--stream=OFF", "-n", "-N", "-f", "*.none", "-p", v.root() + "/case"});
  EXPECT_EQ(r.out, "");
}

}  // namespace
