/*
 * Tests apply_long_option against the table of "--" names. Each case applies one or more texts on
 * freshly reset globals with output captured. It then checks the last call's return, that nothing
 * was printed, and the fields set. A second test expects unmatched texts to be reported with the
 * ignored message while still returning 0. A death test expects an unopenable --sour= file to end
 * the process with code 2.
 */
#include "base/long_options.h"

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

// This mirrors the message report_ignored prints, so its wording must change with it.
const char kIgnoredFormat[] =
    "\nIllegal or incomplete minusminus option of \"--%s\" IGNORED\n"
    "Please check the option compatability and rerun if necessary\n";

std::string ignored(const std::string& text) {
  char buf[512];
  // snprintf cuts any expansion longer than the buffer; the quoted texts used here are short.
  std::snprintf(buf, sizeof buf, kIgnoredFormat, text.c_str());
  return buf;
}

// The memo and source files opened by memo= and sour= cases are closed before the pointers are
// cleared. No baseline fields are set, so every check compares against defaults.
void reset_settings() {
  if (option_values.memo_file != nullptr) std::fclose(option_values.memo_file);
  if (option_values.source_file != nullptr) std::fclose(option_values.source_file);
  settings = Settings{};
  option_values = OptionValues{};
}

struct Applied {
  int result;
  std::string out;
};

// Applies the options in order on fresh settings; the result of the last.
Applied apply(const std::vector<std::string>& texts) {
  // result keeps only the last call's return. For {"rec", "recurse=off"} the 0 comes from
  // "recurse=off".
  reset_settings();
  Applied a{0, ""};
  testing::internal::CaptureStdout();
  for (const std::string& t : texts) a.result = apply_long_option(t.c_str(), settings);
  a.out = testing::internal::GetCapturedStdout();
  return a;
}

struct Case {
  std::vector<std::string> texts;
  int result;  // 0 accepted, 1 refused
  std::function<void()> check;
};

class LongOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / "long_options_test";
    fs::create_directories(dir_);
  }
  // Resetting first closes the memo and source files, which may sit in dir_, before the directory
  // is removed.
  void TearDown() override {
    reset_settings();
    fs::remove_all(dir_);
  }
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
};

// Notable expectations: "delimeter=PIPE" gives '\0', because only "pipe" names the bar, and
// "del=65" becomes 'A'. Repeating file=*.htm yields one entry. jobs accepts 1 to 256 and refuses
// 0, 257, trailing letters or a sign. hashset leaves hash at 0 because HASHSET is tested before
// HASH. sha256 and SHA512 match SHA2 and SHA5 by prefix.
TEST_F(LongOptionsTest, EveryNameSetsItsFields) {
  const Settings& s = settings;
  const OptionValues& v = option_values;
  const std::string list = file("types.txt", "*.htm\n*.xml\n");
  const std::string memo = (dir_ / "memo.txt").string();
  const Case cases[] = {
      {{"append"}, 0, [&] { EXPECT_EQ(s.append, 1); }},
      {{"APP"}, 0, [&] { EXPECT_EQ(s.append, 1); }},
      {{"accounting=run.log"}, 0,
       [&] {
         EXPECT_EQ(s.accounting, 1);
         EXPECT_EQ(v.acct_path, platform::full_path("run.log"));
       }},
      {{"logfile=run.log"}, 0, [&] { EXPECT_EQ(v.acct_path, platform::full_path("run.log")); }},
      {{"accounting"}, 1, [] {}},
      {{"accounting="}, 1, [] {}},
      {{"comment=case 12"}, 0,
       [&] {
         EXPECT_EQ(s.comment, 1);
         EXPECT_EQ(v.comment_text, "case 12");
       }},
      {{"comment=" + std::string(3000, 'c')}, 0,
       [&] { EXPECT_EQ(v.comment_text.size(), kMaxCommentLen); }},
      {{"crc"}, 0,
       [&] {
         EXPECT_EQ(s.crc, 1);
         EXPECT_EQ(s.sha1, 0);
       }},
      {{"delimeter=pipe"}, 0, [&] { EXPECT_EQ(v.delimiter_char, '|'); }},
      {{"delimeter=PIPE"}, 0, [&] { EXPECT_EQ(v.delimiter_char, '\0'); }},
      {{"delimeter=;"}, 0,
       [&] {
         EXPECT_EQ(v.delimiter_char, ';');
         EXPECT_EQ(s.delimiter, 0);
       }},
      {{"del=65"}, 0, [&] { EXPECT_EQ(v.delimiter_char, 'A'); }},
      {{"delimeter"}, 1, [] {}},
      {{"exclude=*.bak", "Not=*.tmp", "EXC=*.old"}, 0,
       [&] {
         EXPECT_EQ(s.exclude, 1);
         EXPECT_EQ(v.exclude_list, (std::vector<std::string>{"*.BAK", "*.TMP", "*.OLD"}));
       }},
      {{"Ext"}, 0,
       [&] {
         EXPECT_EQ(s.ext, 1);
         EXPECT_EQ(v.short_name_len, 32);
         EXPECT_EQ(s.short_name_mode, 2);
       }},
      {{"file=*.htm", "FILE=*.htm"}, 0,
       [&] { EXPECT_EQ(v.file_spec_list, (std::vector<std::string>{"*.htm"})); }},
      {{"FILE="}, 1, [] {}},
      {{"jobs=4"}, 0, [&] { EXPECT_EQ(v.jobs, 4); }},
      {{"JOBS=256"}, 0, [&] { EXPECT_EQ(v.jobs, 256); }},
      {{"jobs=1"}, 0, [&] { EXPECT_EQ(v.jobs, 1); }},
      {{"jobs"}, 1, [] {}},
      {{"jobs="}, 1, [] {}},
      {{"jobs=0"}, 1, [] {}},
      {{"jobs=257"}, 1, [] {}},
      {{"jobs=4x"}, 1, [] {}},
      {{"jobs=+4"}, 1, [] {}},
      {{"FILES=" + list}, 0,
       [&] { EXPECT_EQ(v.file_spec_list, (std::vector<std::string>{"*.htm", "*.xml"})); }},
      {{"greater=100"}, 0,
       [&] {
         EXPECT_EQ(s.greater, 1);
         EXPECT_EQ(v.greater_size, 100);
       }},
      {{"GRE"}, 1, [] {}},
      {{"FileID=disk 3"}, 0,
       [&] {
         EXPECT_EQ(s.file_id, 1);
         EXPECT_EQ(v.file_id_text, "disk 3");
       }},
      {{"hashset=known.txt"}, 0,
       [&] {
         EXPECT_EQ(s.hashset, 1);
         EXPECT_EQ(s.hash, 0);
         EXPECT_EQ(v.hashset_name, "known.txt");
       }},
      {{"md5"}, 0,
       [&] {
         EXPECT_EQ(s.hash, 1);
         EXPECT_EQ(s.older_date, 1);
       }},
      {{"immediate"}, 0, [&] { EXPECT_EQ(s.immediate, 1); }},
      {{"lessthan=5"}, 0,
       [&] {
         EXPECT_EQ(s.less_than, 1);
         EXPECT_EQ(v.less_size, 5);
       }},
      {{"memo=" + memo}, 0,
       [&] {
         EXPECT_EQ(s.memo, 1);
         EXPECT_EQ(v.memo_name, memo);
         EXPECT_NE(v.memo_file, nullptr);
       }},
      {{"mirror=copies/"}, 0,
       [&] { EXPECT_EQ(v.mirror_dir, platform::full_path("copies")); }},
      {{"MIRROR=" + dir_.string()}, 0, [&] { EXPECT_EQ(v.mirror_dir, dir_.string()); }},
      {{"mirror"}, 1, [] {}},
      {{"mirror="}, 1, [] {}},
      {{"follow"}, 0, [&] { EXPECT_EQ(s.follow, 1); }},
      {{"FOLLOW"}, 0, [&] { EXPECT_EQ(s.follow, 1); }},
      {{"nameafter=12"}, 0,
       [&] {
         EXPECT_EQ(s.name_after, 1);
         EXPECT_EQ(v.name_after_len, 12);
       }},
      {{"newer=5"}, 0,
       [&] {
         EXPECT_EQ(s.aging, 1);
         EXPECT_EQ(s.newer_date, 1);
         EXPECT_EQ(v.newer_days, 5);
       }},
      {{"older=3"}, 0,
       [&] {
         EXPECT_EQ(s.older_date, 1);
         EXPECT_EQ(v.older_days, 3);
       }},
      {{"noxml"}, 0, [&] { EXPECT_EQ(s.noxml, 1); }},
      {{"Xml"}, 0, [&] { EXPECT_EQ(s.noxml, 1); }},
      {{"output=report.txt"}, 0,
       [&] {
         EXPECT_EQ(s.output, 1);
         EXPECT_EQ(v.output_name, platform::full_path("report.txt"));
       }},
      {{"Path=" + dir_.string()}, 0,
       [&] { EXPECT_EQ(v.path_list, (std::vector<std::string>{dir_.string()})); }},
      {{"pAUSE"}, 0, [&] { EXPECT_EQ(s.pause, 1); }},
      {{"recurse"}, 0, [&] { EXPECT_EQ(s.recurse, 1); }},
      {{"REC=ON"}, 0, [&] { EXPECT_EQ(s.recurse, 1); }},
      {{"rec", "recurse=off"}, 0, [&] { EXPECT_EQ(s.recurse, 0); }},
      {{"recurse=On"}, 1, [] {}},
      {{"recurse="}, 1, [] {}},
      {{"reset=ON"}, 0, [&] { EXPECT_EQ(s.reset, 1); }},
      {{"sha"}, 0, [&] { EXPECT_EQ(s.sha1, 1); }},
      {{"SHA1"}, 0, [&] { EXPECT_EQ(s.sha1, 1); }},
      {{"sha256"}, 0,
       [&] {
         EXPECT_EQ(s.sha2, 1);
         EXPECT_EQ(s.sha1, 0);
       }},
      {{"sha3"}, 0, [&] { EXPECT_EQ(s.sha3, 1); }},
      {{"SHA512"}, 0, [&] { EXPECT_EQ(s.sha5, 1); }},
      {{"sour=" + list}, 0,
       [&] {
         EXPECT_EQ(s.source, 1);
         EXPECT_NE(v.source_file, nullptr);
       }},
      {{"stream", "str=OFF"}, 0, [&] { EXPECT_EQ(s.stream, 0); }},
      {{"STREAM=x"}, 1, [] {}},
      {{"text"}, 0, [&] { EXPECT_EQ(s.text, 1); }},
      {{"TEXT", "noxml"}, 0,
       [&] {
         EXPECT_EQ(s.text, 1);
         EXPECT_EQ(s.noxml, 1);
       }},
      {{"variable"}, 0, [&] { EXPECT_EQ(s.variable, 1); }},
      {{"verbose=ON"}, 0, [&] { EXPECT_EQ(s.silent, 1); }},
      {{"ver", "verbose=off"}, 0, [&] { EXPECT_EQ(s.silent, 0); }},
      {{"width=40", "wid=50"}, 0,
       [&] {
         EXPECT_EQ(s.width, 50);
         EXPECT_EQ(v.width_mode, 2);
       }},
      {{"width"}, 1, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("--" + c.texts.front());
    const Applied a = apply(c.texts);
    // Refusals are expected to print nothing here, since reporting them is left to the caller.
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.out, "");
    c.check();
  }
}

// Each text matches no table entry, returns 0 and prints the ignored message. For "sour=" the
// message quotes "=", the text that went on down the table. Checking recurse and source shows that
// no partial match took effect.
TEST_F(LongOptionsTest, UnknownNamesAreIgnoredWithAMessage) {
  const struct {
    const char* text;
    std::string shown;  // the text the message quotes
  } cases[] = {
      {"Recurse", "Recurse"},  // mixed case matches nothing
      {"filetype=*.htm", "filetype=*.htm"},
      {"FILE", "FILE"},        // the file-pattern name needs its '='
      {"sha1x", "sha1x"},      // sha1 matches whole only
      {"Text", "Text"},
      {"Mirror=x", "Mirror=x"},
      {"mir=x", "mir=x"},      // the new names are never cut short
      {"Follow", "Follow"},
      {"sour", "sour"},        // no '=' at all
      {"sour=", "="},          // '=' alone goes on down the table as "="
      {"", ""},
  };
  for (const auto& c : cases) {
    const Applied a = apply({c.text});
    EXPECT_EQ(a.result, 0) << c.text;
    EXPECT_EQ(a.out, ignored(c.shown)) << c.text;
    EXPECT_EQ(settings.recurse, 0);
    EXPECT_EQ(settings.source, 0);
  }
}

TEST_F(LongOptionsTest, ExcludePatternsAreNotLimited) {
  std::vector<std::string> texts;
  // 400 patterns, all expected to be kept, since --exclude appends without a limit.
  for (int i = 0; i < 400; ++i) texts.push_back("exclude=*." + std::to_string(i));
  apply(texts);
  EXPECT_EQ(option_values.exclude_list.size(), 400u);
}

TEST(LongOptionsDeathTest, SourceThatCannotBeOpenedEndsTheProcessWith2) {
  // The statement runs in a child process. std::exit(0) after the call makes the child exit with
  // 0, failing the test, if opening the missing file did not end the process. The empty pattern
  // accepts any stderr text.
  EXPECT_EXIT(
      {
        const std::string missing =
            (fs::temp_directory_path() / "long_options_test_no_such_file").string();
        apply_long_option(("sour=" + missing).c_str(), settings);
        std::exit(0);
      },
      testing::ExitedWithCode(2), "");
}

}  // namespace
