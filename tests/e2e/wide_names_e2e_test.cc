// End-to-end tests of file names outside the ANSI code page (Polish, Greek,
// Chinese, a character outside the Basic Multilingual Plane): the Windows
// programs list and open them by their real names, make the copies under
// them, show them on the console in the ANSI code page ('?' for what it
// lacks) and write them whole, as UTF-8, into the accounting file and the
// manifest. On Linux names are bytes, and the same runs hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::file_exists;
using e2e::nl;
using e2e::read_file;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::target_path;
using e2e::TempDir;
using e2e::write_file;

const std::string kStriptag = STRIPTAG_EXE;

bool windows() { return e2e::target_is_windows(); }

// The names of the tree below the start directory, every one of them
// selected by '*.htm*'. The start directory's own name is Polish too.
const char* const kStart = "dowody-\xc5\xbc";  // dowody-ż
const char* const kNames[] = {
    "umow\xc4\x99 handlow\xc4\x85.html",               // umowę handlową.html
    "pl-\xc5\x82.html",                                  // pl-ł.html
    "\xce\xb1\xce\xb2\xce\xb3/\xce\xbb\xcf\x8c\xce\xb3\xce\xbf\xcf\x82.htm",  // αβγ/λόγος.htm
    "\xe4\xb8\xad\xe6\x96\x87.html",                     // 中文.html
    "\xf0\x9d\x84\x9e.html",                             // 𝄞.html (U+1D11E)
    "caf\xc3\xa9.html",                                  // café.html
    "plain.html",
};

const std::string kPage = "<html><body><p>Umowa <b>handlowa</b></p></body></html>\r\n";

// A UTF-8 text as the Windows programs show it on the console, in the
// ANSI code page of the test prefix (windows-1252): U+00A0 to U+00FF as
// their bytes, every other character outside ASCII as one '?'. Unchanged
// for Linux programs.
std::string on_console(const std::string& text) {
  if (!windows()) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1) {
      out += text[i];
    } else if (length == 2 && lead <= 0xC3 && lead >= 0xC2) {
      const unsigned value = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      out += value >= 0xA0 ? static_cast<char>(value) : '?';
    } else {
      out += '?';
    }
    i += length;
  }
  return out;
}

// The "created:" lines of standard output, sorted: the order of a listing
// is the file system's.
std::vector<std::string> created_lines(const std::string& out) {
  std::vector<std::string> lines;
  const std::string mark = "created:  ";
  for (std::size_t pos = out.find(mark); pos != std::string::npos; pos = out.find(mark, pos)) {
    std::size_t end = out.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(pos, end - pos));
    pos = end;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Runs a program in a UTF-8 locale whose Windows counterpart under Wine has
// windows-1252 for its ANSI code page, whatever the tester's locale is.
RunResult run_in_locale(const std::string& exe, const std::vector<std::string>& args,
                        RunOptions o = RunOptions()) {
  o.env.push_back({"LC_ALL", "C.UTF-8"});
  return e2e::run(exe, args, o);
}

class WideNames : public ::testing::Test {
 protected:
  WideNames() {
    for (const char* name : kNames) write_file(start() + "/" + name, kPage);
  }
  std::string start() const { return t_ / kStart; }
  RunResult striptag(const std::vector<std::string>& args, RunOptions o = RunOptions()) {
    o.cwd = t_.path();
    return run_in_locale(kStriptag, args, o);
  }

  TempDir t_;
};

TEST_F(WideNames, CopiesUnderTheRealNamesShownInTheConsoleCodePage) {
  const std::string log = t_ / "dziennik-\xc5\x82.log";  // dziennik-ł.log
  RunOptions o;
  o.env = {{"ACCT", target_path(log)}};
  const RunResult r = striptag({"-.ini", "-r", "-f", "*.htm*", "-p", start()}, o);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

  const std::string expected_copy = read_file(start() + "/plain.html.ttx");
  ASSERT_FALSE(expected_copy.empty());
  std::vector<std::string> expected_lines;
  for (const char* name : kNames) {
    const std::string copy = start() + "/" + name + ".ttx";
    EXPECT_EQ(read_file(copy), expected_copy) << name;
    expected_lines.push_back("created:  " + on_console(target_path(copy)));
  }
  std::sort(expected_lines.begin(), expected_lines.end());
  EXPECT_EQ(created_lines(r.out), expected_lines) << r.out;
  EXPECT_EQ(r.err.find("Can't"), std::string::npos) << r.err;

  // The accounting file (named by the environment, outside the code page
  // itself) keeps the command line and the start path whole, in UTF-8.
  const std::string acct = read_file(log);
  EXPECT_NE(acct.find(" -p " + target_path(start()) + nl("\n")), std::string::npos) << acct;
  EXPECT_NE(acct.find(" Initial directory: " + target_path(start()) + nl("\n")), std::string::npos)
      << acct;
}

// With --mirror the copies go below a directory of their own, whose name
// and the mirrored path both hold the names whole; the manifest names every
// input and copy in UTF-8, as sha256sum finds them.
TEST_F(WideNames, MirrorAndManifestKeepTheNamesWhole) {
  const std::string out = t_ / "kopie-\xe4\xb8\xad";  // kopie-中
  const std::string manifest = t_ / "sumy-\xce\xb1.sha256";  // sumy-α.sha256
  const RunResult r = striptag({"-.ini", "-r", "-f", "*.htm*", "--mirror=" + target_path(out),
                                "--manifest=" + target_path(manifest), "-p", start()});
  const std::string notice = r.out + r.err;
  if (r.exit_code == 5 && notice.find("Manifest not available") != std::string::npos)
    GTEST_SKIP() << "this build has no digests (libcrypto, Debian package libssl-dev)";
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string text = read_file(manifest);
  for (const char* name : kNames) {
    const std::string input = start() + "/" + name;
    const std::string copy = out + (windows() ? "/Z" : "") + input + ".ttx";
    EXPECT_TRUE(file_exists(copy)) << copy;
    EXPECT_FALSE(file_exists(input + ".ttx")) << name;
    EXPECT_NE(text.find("  " + target_path(input) + nl("\n")), std::string::npos)
        << name << "\n" << text;
    EXPECT_NE(text.find("  " + target_path(copy) + nl("\n")), std::string::npos)
        << name << "\n" << text;
  }
}

// colsift and repsift open an input named outside the code page and write
// their output beside it, under the same name with "_tmp".
TEST_F(WideNames, SiftProgramsOpenSuchNames) {
  const std::string list = t_ / "lista-\xc5\x82.txt";  // lista-ł.txt
  write_file(list, "Name\tSize\tMetadata\r\na.doc\t12\tAuthor: Ann; Pages: 3\r\n");
  RunResult r = run_in_locale(COLSIFT_EXE, {list, "Author:"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(file_exists(t_ / "lista-\xc5\x82_tmp.txt")) << r.out;
  const std::string opened = nl(on_console("\nInput opened " + target_path(list) + "\nOutput file  " +
                                           target_path(t_ / "lista-\xc5\x82_tmp.txt") + "\n\n"));
  EXPECT_EQ(r.out.substr(0, opened.size()), opened);

  const std::string report = t_ / "raport-\xe4\xb8\xad\xf0\x9d\x84\x9e.html";  // raport-中𝄞.html
  write_file(report, "<p>Name: a.doc<br>\nMetadata: Title: T; Pages: 3<br>\n</p>\n");
  r = run_in_locale(REPSIFT_EXE, {report, "Title"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(file_exists(t_ / "raport-\xe4\xb8\xad\xf0\x9d\x84\x9e_tmp.html")) << r.out;
}

}  // namespace
