// Tests of what the suite installs on Linux: the manual pages, the install
// layout, the Debian package and the bash completion. They run the tools a
// packager would (mandoc, cmake --install, cpack, dpkg-deb, bash) on the
// build under test.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::quoted;
using e2e::read_file;
using e2e::RunResult;
using e2e::TempDir;

const std::string kSource = SUITE_SOURCE_DIR;
const std::string kBuild = SUITE_BUILD_DIR;
const char* const kPrograms[] = {"STRIPTAG", "colsift", "repsift"};

bool have(const std::string& tool) {
  return e2e::shell("command -v " + quoted(tool) + " >/dev/null 2>&1") == 0;
}

// Runs `script` with /bin/sh; returns its exit status and what it wrote to
// standard output and the error stream together.
int capture(const std::string& script, std::string* output) {
  TempDir io;
  const int status = e2e::shell("(" + script + ") >" + quoted(io / "out") + " 2>&1");
  *output = read_file(io / "out");
  return status;
}

std::string page(const std::string& program) { return kSource + "/man/" + program + ".1"; }

TEST(ManPages, PassMandocLint) {
  if (!have("mandoc")) GTEST_SKIP() << "mandoc missing (Debian package mandoc)";
  for (const char* program : kPrograms) {
    std::string out;
    // Warnings and worse; the style notes about pages not installed yet do
    // not count.
    EXPECT_EQ(capture("mandoc -Tlint -W warning " + quoted(page(program)), &out), 0)
        << program << ":\n" << out;
    EXPECT_EQ(out, "") << program;
  }
}

// The pages name the system in their footer, and their header reads as a
// Linux manual's, not "BSD General Commands Manual" (what groff before 1.23
// makes of an mdoc page unless told otherwise), in each formatter here.
TEST(ManPages, HeaderAndFooterNameNoBsd) {
  struct Formatter {
    const char* tool;
    const char* command;  // the page's path follows
  };
  const Formatter formatters[] = {{"mandoc", "mandoc -Tascii "},
                                  {"groff", "groff -mandoc -Tascii -P-c "}};
  int used = 0;
  for (const Formatter& f : formatters) {
    if (!have(f.tool)) continue;
    ++used;
    for (const char* program : kPrograms) {
      std::string out;
      ASSERT_EQ(capture(std::string(f.command) + quoted(page(program)), &out), 0) << out;
      const std::string upper = [&] {
        std::string u = program;
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
      }();
      const std::string first = out.substr(0, out.find('\n'));
      EXPECT_NE(first.find(upper + "(1)"), std::string::npos) << f.tool << ": " << first;
      EXPECT_NE(first.find("General Commands Manual"), std::string::npos) << f.tool << ": " << first;
      EXPECT_EQ(first.find("BSD"), std::string::npos) << f.tool << ": " << first;
      std::string trimmed = out;
      while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' ')) trimmed.pop_back();
      const std::string last = trimmed.substr(trimmed.rfind('\n') + 1);
      EXPECT_EQ(last.rfind("Linux", 0), 0u) << f.tool << ": " << last;
    }
  }
  if (used == 0) GTEST_SKIP() << "mandoc missing (Debian package mandoc)";
}

// The letters of STRIPTAG's option table, read from the parser's switch,
// so that a letter added there must be documented too.
std::set<std::string> option_letters() {
  const std::string code = read_file(kSource + "/base/options.cc");
  const size_t begin = code.find("switch (arg[j])");
  const size_t end = code.find("default:", begin);
  std::set<std::string> letters;
  if (begin == std::string::npos || end == std::string::npos) return letters;
  const std::string table = code.substr(begin, end - begin);
  static const std::regex label("case '(.)':");
  for (std::sregex_iterator it(table.begin(), table.end(), label), last; it != last; ++it)
    letters.insert((*it)[1]);
  letters.erase("-");  // the "--" options have a section of their own
  return letters;
}

// The option names a page lists: the words after Fl on its .It lines.
std::set<std::string> documented_options(const std::string& text) {
  std::set<std::string> names;
  std::istringstream lines(text);
  std::string line;
  static const std::regex flag("Fl (\\\\&)?([^ ]+)");
  while (std::getline(lines, line)) {
    if (line.rfind(".It ", 0) != 0) continue;
    for (std::sregex_iterator it(line.begin(), line.end(), flag), last; it != last; ++it)
      names.insert((*it)[2]);
  }
  return names;
}

TEST(ManPages, StriptagDocumentsEveryOptionLetter) {
  const std::set<std::string> letters = option_letters();
  ASSERT_GT(letters.size(), 30u) << "the option switch was not found in base/options.cc";
  const std::set<std::string> documented = documented_options(read_file(page("STRIPTAG")));
  for (const std::string& letter : letters)
    EXPECT_EQ(documented.count(letter), 1u) << "-" << letter << " has no entry in STRIPTAG.1";
  const std::string text = read_file(page("STRIPTAG"));
  for (const char* section : {".Sh ENVIRONMENT", ".Sh FILES", ".Sh EXIT STATUS", ".Sh EXAMPLES",
                              ".Sh INI FILE", ".Ss Long options"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
}

// The layout of an installation under a staging root, as a packager makes
// it with DESTDIR.
TEST(Install, LaysOutProgramsPagesCompletionAndDocs) {
  TempDir root;
  std::string out;
  ASSERT_EQ(capture("DESTDIR=" + quoted(root.path()) + " " + quoted(CMAKE_COMMAND) +
                        " --install " + quoted(kBuild) + " --prefix /usr",
                    &out),
            0)
      << out;
  const std::string usr = root / "usr";
  EXPECT_EQ(e2e::list_dir(usr + "/bin"), (std::vector<std::string>{"STRIPTAG", "colsift", "repsift"}))
      << "only the programs go to bin/";
  for (const char* program : kPrograms) {
    const std::string name = program;
    std::string man;
    EXPECT_EQ(capture("gzip -dc " + quoted(usr + "/share/man/man1/" + name + ".1.gz"), &man), 0)
        << name;
    EXPECT_EQ(man, read_file(page(name))) << "the page, compressed";
    EXPECT_TRUE(e2e::file_exists(usr + "/share/bash-completion/completions/" + name)) << name;
    const RunResult r = e2e::run(usr + "/bin/" + name, {"--version"});
    EXPECT_EQ(r.exit_code, 0) << name;
    EXPECT_EQ(r.out, name + " " SUITE_VERSION "\n");
  }
  const std::string doc = usr + "/share/doc/text-suite/";
  for (const char* file : {"README.md", "copyright", "changelog.gz", "changelog.Debian.gz",
                           "samples/demo.sh", "samples/web/index.htm", "samples/export_list.txt"})
    EXPECT_TRUE(e2e::file_exists(doc + file)) << file;
  std::string changes;
  EXPECT_EQ(capture("gzip -dc " + quoted(doc + "changelog.gz"), &changes), 0);
  EXPECT_EQ(changes, read_file(kSource + "/CHANGELOG.md"));
  // The licence is in the copyright file, whole.
  const std::string copyright = read_file(doc + "copyright");
  EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", 0),
            0u);
  EXPECT_NE(copyright.find("License: Expat\n Permission is hereby granted"), std::string::npos);
  EXPECT_FALSE(e2e::file_exists(doc + "LICENSE")) << "a second licence file";
}

// make uninstall removes what make install laid down and the directories
// that install made, but never a directory that was there before, nor
// anything else in it.
TEST(Install, UninstallRemovesFilesAndTheDirectoriesItMade) {
  TempDir root, record;
  const std::string kept = root / "usr/share/doc/other";
  ASSERT_EQ(e2e::shell("mkdir -p " + quoted(kept) + " && echo x > " + quoted(kept + "/file")), 0);
  std::string out;
  const std::string script = "bash " + quoted(kSource + "/tools/install-tree.sh");
  ASSERT_EQ(capture(script + " install " + quoted(kBuild) + " " + quoted(root.path()) + " /usr " +
                        quoted(record.path()),
                    &out),
            0)
      << out;
  ASSERT_TRUE(e2e::file_exists(root / "usr/bin/STRIPTAG")) << out;
  // A second install keeps the record of the directories the first made.
  ASSERT_EQ(capture(script + " install " + quoted(kBuild) + " " + quoted(root.path()) + " /usr " +
                        quoted(record.path()),
                    &out),
            0)
      << out;
  ASSERT_EQ(capture(script + " uninstall " + quoted(kBuild) + " " + quoted(record.path()), &out), 0)
      << out;
  std::string left;
  capture("cd " + quoted(root.path()) + " && find . | sort", &left);
  EXPECT_EQ(left, "." "\n./usr\n./usr/share\n./usr/share/doc\n./usr/share/doc/other\n"
                  "./usr/share/doc/other/file\n");
  EXPECT_FALSE(e2e::file_exists(record / "installed-files.txt"));
}

// Makes the Debian package of the build under test in `work`; the path of
// the .deb, or "" with what cpack said in `out`.
std::string make_deb(const TempDir& work, std::string* out) {
  if (capture("cd " + quoted(kBuild) + " && " + quoted(CPACK_COMMAND) + " -G DEB -B " +
                  quoted(work.path()),
              out) != 0)
    return "";
  std::string arch;
  capture("dpkg --print-architecture | tr -d '\\n'", &arch);
  const std::string deb = work / ("text-suite_" SUITE_VERSION "-1_" + arch + ".deb");
  return e2e::file_exists(deb) ? deb : "";
}

const char* const kNoDpkgDev = "dpkg-deb or dpkg-shlibdeps missing (Debian package dpkg-dev)";

TEST(Package, DebianPackageInstallsAndRuns) {
  if (!have("dpkg-deb") || !have("dpkg-shlibdeps")) GTEST_SKIP() << kNoDpkgDev;
  TempDir work;
  std::string out;
  const std::string deb = make_deb(work, &out);
  ASSERT_NE(deb, "") << out;

  std::string depends;
  ASSERT_EQ(capture("dpkg-deb -f " + quoted(deb) + " Depends", &depends), 0) << depends;
  for (const char* lib : {"libc6", "libstdc++6", "libgcc-s1"})
    EXPECT_NE(depends.find(lib), std::string::npos) << lib << " not in: " << depends;
#ifdef SUITE_HAVE_LIBCRYPTO
  EXPECT_NE(depends.find("libssl3"), std::string::npos) << "libssl3 not in: " << depends;
#endif

  ASSERT_EQ(capture("dpkg -x " + quoted(deb) + " " + quoted(work / "root"), &out), 0) << out;
  struct Case {
    const char* program;
    int help_code;
    const char* help_text;  // a line of the program's help
  };
  const Case cases[] = {
      {"STRIPTAG", 5, "STRIPTAG  -[options] [--noxml]"},
      {"colsift", 1, "Missing command line item(s)"},
      {"repsift", 1, "Missing command line item(s)"},
  };
  for (const Case& c : cases) {
    const std::string name = c.program;
    const std::string exe = work / ("root/usr/bin/" + name);
    const RunResult help = e2e::run(exe, {"--help"});
    EXPECT_EQ(help.exit_code, c.help_code) << name;
    EXPECT_NE(help.out.find(c.help_text), std::string::npos) << name << ":\n" << help.out;
    EXPECT_EQ(e2e::run(exe, {"--version"}).out, name + " " SUITE_VERSION "\n");
    EXPECT_TRUE(e2e::file_exists(work / ("root/usr/share/man/man1/" + name + ".1.gz"))) << name;
  }

  std::string maintainer;
  capture("dpkg-deb -f " + quoted(deb) + " Maintainer", &maintainer);
  EXPECT_EQ(maintainer.find("localhost"), std::string::npos) << maintainer;
}

// Debian's own check of the package: no error and no warning. Its notes
// (informational tags) are not asked about, and one warning is not: the
// package is not uploaded to Debian, so its first change log entry closes
// no bug asking for it (lintian's own text says the warning may then be
// ignored).
TEST(Package, LintianAcceptsIt) {
  if (!have("dpkg-deb") || !have("dpkg-shlibdeps")) GTEST_SKIP() << kNoDpkgDev;
  if (!have("lintian")) GTEST_SKIP() << "lintian missing (Debian package lintian)";
  TempDir work;
  std::string out;
  const std::string deb = make_deb(work, &out);
  ASSERT_NE(deb, "") << out;
  EXPECT_EQ(capture("lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs " +
                        quoted(deb),
                    &out),
            0)
      << out;
  EXPECT_EQ(out.find("W: "), std::string::npos) << out;
  EXPECT_EQ(out.find("E: "), std::string::npos) << out;
}

// What bash offers for a command line; the last word is being completed.
// Like bash, the function gets the command's name as its first argument.
std::string complete(const std::vector<std::string>& words) {
  std::string array;
  for (const std::string& w : words) array += " " + quoted(w);
  std::string out;
  capture("cd /tmp && bash -c " +
              quoted("source " + kSource + "/completion/text-suite.bash; COMP_WORDS=(" + array +
                     "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                     "f=$(complete -p \"${COMP_WORDS[0]}\" | sed 's/.* -F \\([^ ]*\\) .*/\\1/'); "
                     "$f \"${COMP_WORDS[0]}\"; printf '%s\\n' \"${COMPREPLY[@]}\""),
          &out);
  return out;
}

TEST(Completion, OffersOptionsAndArguments) {
  if (!have("bash")) GTEST_SKIP() << "bash missing";
  struct Case {
    std::vector<std::string> words;
    std::string offered;
    const char* what;
  };
  const Case cases[] = {
      {{"STRIPTAG", "--rec"}, "--recurse\n--recurse=\n", "long option names"},
      {{"STRIPTAG", "--stream", "=", "O"}, "ON\nOFF\n", "ON/OFF values after '='"},
      {{"STRIPTAG", "-?"}, "-?\n", "-? offered, not taken as a pattern"},
      {{"STRIPTAG", "-o", "std"}, "stdout\n", "-o stdout"},
      {{"STRIPTAG", "--vers"}, "--version\n", "--version"},
      {{"STRIPTAG", "--mi"}, "--mirror=\n", "--mirror="},
      {{"STRIPTAG", "--fo"}, "--follow\n", "--follow"},
      {{"STRIPTAG", "--mirror", "=", "/proc/sel"}, "/proc/self\n", "directories after --mirror="},
      {{"colsift", "--h"}, "--help\n", "colsift --help"},
      {{"repsift", "report.html", "--A"}, "--ALL\n", "repsift --ALL"},
      {{"repsift", "report.html", "x", "--A"}, "\n", "--ALL only as the second argument"},
  };
  for (const Case& c : cases) EXPECT_EQ(complete(c.words), c.offered) << c.what;
}

}  // namespace
