// End-to-end tests of STRIPTAG's manifest (--manifest=FILE): what sha256sum
// makes of it, what it holds when a copy or the run is cut short, where it
// cannot be kept, and the accounting block's line on it.
#include <sys/stat.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

using e2e::created;
using e2e::nl;
using e2e::quoted;
using e2e::read_file;
using e2e::run;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::target_path;
using e2e::TempDir;
using e2e::write_file;

const std::string kExe = STRIPTAG_EXE;

RunResult striptag(const std::vector<std::string>& args, const RunOptions& o = RunOptions()) {
  return run(kExe, args, o);
}

// The option naming a manifest at a host path.
std::string manifest_option(const std::string& host_path) {
  return "--manifest=" + target_path(host_path);
}

// Standard output of a shell command run on the host, and its status.
struct Captured {
  int status = -1;
  std::string out;
};
Captured capture(const std::string& command) {
  Captured c;
  std::FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return c;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) c.out.append(buf, n);
  const int status = pclose(p);
  c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return c;
}

// The digest of a host file, by the host's sha256sum.
std::string digest_of(const std::string& host_path) {
  return capture("sha256sum < " + quoted(host_path)).out.substr(0, 64);
}

// The program says in its notice (-@) whether it makes digests; a build
// without them refuses --manifest (Manifest.BuildWithoutDigestsRefusesIt).
bool program_makes_digests() {
  static const int makes = striptag({"-@"}).out.find("makes no SHA-256") == std::string::npos;
  return makes != 0;
}
const char kNoDigests[] =
    "STRIPTAG was built without digests (no libcrypto: Debian package libssl-dev)";

// One line of a manifest: digest and name, sha256sum's escapes undone.
struct Line {
  std::string hex;
  std::string name;
};

// The lines of a manifest, each checked for sha256sum's form and the
// program's line end; a line that is not whole fails the test.
std::vector<Line> lines_of(const std::string& text) {
  std::vector<Line> lines;
  const std::string end = e2e::line_end();
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t stop = text.find(end, at);
    if (stop == std::string::npos) {
      ADD_FAILURE() << "a line without its end: " << text.substr(at);
      break;
    }
    std::string line = text.substr(at, stop - at);
    at = stop + end.size();
    const bool escaped = !line.empty() && line[0] == '\\';
    if (escaped) line.erase(0, 1);
    if (line.size() < 67 || line.compare(64, 2, "  ") != 0 ||
        line.find_first_not_of("0123456789abcdef") != 64) {
      ADD_FAILURE() << "not a line of sha256sum: " << line;
      continue;
    }
    Line l{line.substr(0, 64), ""};
    for (std::size_t i = 66; i < line.size(); ++i) {
      if (escaped && line[i] == '\\' && i + 1 < line.size()) {
        const char c = line[++i];
        l.name += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      } else {
        l.name += line[i];
      }
    }
    lines.push_back(l);
  }
  return lines;
}

// A tree whose files take every road of the conversion: one block or many
// (read ahead, written behind, converted on two threads), UTF-16 that is
// folded in place, nothing at all; on POSIX also the names sha256sum
// escapes, a blank pair and bytes above 127.
std::vector<std::string> make_tree(const TempDir& t) {
  std::string big;
  while (big.size() < 3000000) big += "<p class=x>evidence &amp; text</p>\n";
  std::string wide("\xff\xfe", 2);
  while (wide.size() < 300000) wide += std::string("<\0b\0>\0w\0", 8);
  std::vector<std::string> names = {"plain.htm", "sub/big.htm", "wide.htm", "empty.htm"};
  if (!e2e::target_is_windows()) {
    names.insert(names.end(), {"back\\slash.htm", "line\nfeed.htm", "carriage\rreturn.htm",
                               "two  blanks.htm", "caf\xc3\xa9\xe9.htm"});
  }
  for (const std::string& n : names) {
    const bool empty = n == "empty.htm";
    write_file(t / ("tree/" + n), n == "sub/big.htm" ? big
                                   : n == "wide.htm" ? wide
                                   : empty           ? ""
                                                     : "<b>" + n + "</b>");
  }
  return names;
}

TEST(Manifest, EveryInputAndCopyOfATreeIsInItAsSha256sumWritesIt) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  const std::vector<std::vector<std::string>> modes = {{}, {"--noxml"}, {"--text"}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.empty() ? "HTML removal" : mode[0]);
    TempDir t;
    const std::vector<std::string> names = make_tree(t);
    const std::string manifest = t / "case.sha256";
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"-.ini", "-r", "-f", "*.htm", manifest_option(manifest), "-p",
                             t / "tree"});
    RunResult r = striptag(args);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string text = read_file(manifest);
    const std::vector<Line> lines = lines_of(text);
    ASSERT_EQ(lines.size(), 2 * names.size()) << text;
    // Each input, then its copy; the digests those of the files as they
    // are now (the input unchanged, the copy as written).
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      EXPECT_EQ(lines[i + 1].name, lines[i].name + ".ttx");
      for (std::size_t k : {i, i + 1}) {
        const std::string& target = lines[k].name;
        std::string host;
        for (const std::string& n : names) {
          const std::string p = t / ("tree/" + n);
          if (target_path(p) == target) host = p;
          if (target_path(p + ".ttx") == target) host = p + ".ttx";
        }
        ASSERT_NE(host, "") << "a name the tree does not hold: " << target;
        EXPECT_EQ(lines[k].hex, digest_of(host)) << host;
      }
    }
    if (e2e::target_is_windows()) continue;
    // The host's own tool wrote the same bytes for the same names, and
    // checks every line.
    std::string listed;
    for (const Line& l : lines) listed += " " + quoted(l.name);
    EXPECT_EQ(capture("sha256sum" + listed).out, text);
    const Captured check = capture("sha256sum -c --quiet " + quoted(manifest) + " 2>&1");
    EXPECT_EQ(check.status, 0) << check.out;
    // A second run appends its lines; the first run's stay as they were.
    r = striptag(args);
    ASSERT_EQ(r.exit_code, 0);
    EXPECT_EQ(read_file(manifest), text + text);
  }
}

// The same fixture gives the same digests in every build (the Windows
// build's under Wine included).
TEST(Manifest, DigestsOfAKnownFixture) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  TempDir t;
  write_file(t / "tree/c.htm", "<p>chain of custody</p>\r\n");
  const std::string manifest = t / "m.sha256";
  const RunResult r = striptag({"-.ini", manifest_option(manifest), "-p", t / "tree"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(read_file(t / "tree/c.htm.ttx"), "\r\nchain of custody\r\n");
  EXPECT_EQ(read_file(manifest),
            "c6ff86aa115228b440e7778bbb6be6b20364a4ce44248afd7178030202f355c0  " +
                target_path(t / "tree/c.htm") + e2e::line_end() +
                "591822160d2bcf9d189828403bc6f05cecf4d20c11246b2ecb68610be65dc599  " +
                target_path(t / "tree/c.htm.ttx") + e2e::line_end());
}

TEST(Manifest, ChangedCopyIsNamedBySha256sum) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  if (e2e::target_is_windows())
    GTEST_SKIP() << "the manifest names Windows paths (Z:\\...), which the host's sha256sum "
                    "cannot open";
  TempDir t;
  write_file(t / "tree/a.htm", "<b>first</b>");
  write_file(t / "tree/b.htm", "<b>second</b>");
  const std::string manifest = t / "m.sha256";
  ASSERT_EQ(striptag({"-.ini", manifest_option(manifest), "-p", t / "tree"}).exit_code, 0);
  std::string copy = read_file(t / "tree/b.htm.ttx");
  copy[0] = 'S';
  write_file(t / "tree/b.htm.ttx", copy);
  const Captured check = capture("sha256sum -c " + quoted(manifest) + " 2>/dev/null");
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, t / "tree/a.htm: OK\n" + t / "tree/a.htm.ttx: OK\n" + t /
                           "tree/b.htm: OK\n" + t / "tree/b.htm.ttx: FAILED\n");
}

// A manifest that cannot be had ends the run before any copy is made:
// the examiner asked for a record that cannot be kept.
TEST(Manifest, UnopenableManifestEndsTheRunBeforeAnyWork) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  const bool posix = !e2e::target_is_windows();
  struct Case {
    const char* what;
    std::string rel;    // the manifest's name in the test directory
    const char* setup;  // shell commands run there first
    bool posix_only;
  };
  const Case cases[] = {
      {"missing directory", "none/m.sha256", "", false},
      {"a directory at the name", "dir", "mkdir dir", false},
      {"a FIFO at the name: refused without waiting", "fifo", "mkfifo fifo", true},
      {"a link to a FIFO", "to-fifo", "mkfifo fifo && ln -s fifo to-fifo", true},
      {"a device: never opened for writing", "/dev/null", "", true},
      {"the run's accounting file", "run.log", "", false},
  };
  for (const Case& c : cases) {
    if (c.posix_only && !posix) continue;
    SCOPED_TRACE(c.what);
    TempDir t;
    write_file(t / "tree/a.htm", "<b>a</b>");
    if (c.setup[0] != '\0') {
      ASSERT_EQ(e2e::shell("cd " + quoted(t.path()) + " && " + c.setup), 0);
    }
    const std::string manifest = c.rel[0] == '/' ? c.rel : t / c.rel;
    const std::string log = t / "run.log";
    const RunResult r =
        striptag({"-.ini", "-1", log, manifest_option(manifest), "-p", t / "tree"});
    EXPECT_EQ(r.exit_code, 8);
    EXPECT_EQ(r.out, nl("\nCan't open manifest file " + target_path(manifest)));
    EXPECT_NE(r.err.find(nl("\nAbnormal termination. Reason: WRITE_ERROR\n")), std::string::npos)
        << r.err;
    EXPECT_FALSE(e2e::file_exists(t / "tree/a.htm.ttx")) << "no copy was made";
    const std::string block = read_file(log);
    EXPECT_NE(block.find(nl(" Abnormal termination. Reason: WRITE_ERROR")), std::string::npos)
        << block;
    EXPECT_EQ(block.find("Manifest:"), std::string::npos) << block;
  }
}

TEST(Manifest, ReadOnlyLocationEndsTheRunBeforeAnyWork) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  if (e2e::target_is_windows()) GTEST_SKIP() << "POSIX rights do not bind a program under Wine";
  std::string prefix, why;
  if (!e2e::unprivileged_prefix(&prefix, &why)) GTEST_SKIP() << why;
  const struct {
    const char* what;
    std::string rel;
    const char* lock;
  } cases[] = {
      {"a folder without write right", "ro/m.sha256", "mkdir ro && chmod 555 ro"},
      {"a manifest without write right", "m.sha256", "echo old >m.sha256 && chmod 444 m.sha256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    write_file(t / "tree/a.htm", "<b>a</b>");
    ASSERT_EQ(e2e::shell("cd " + quoted(t.path()) + " && chmod 777 . tree && " + c.lock), 0);
    RunOptions o;
    o.shell_prefix = prefix;
    const RunResult r = striptag({"-.ini", manifest_option(t / c.rel), "-p", t / "tree"}, o);
    EXPECT_EQ(r.exit_code, 8);
    EXPECT_EQ(r.out, "\nCan't open manifest file " + (t / c.rel));
    EXPECT_FALSE(e2e::file_exists(t / "tree/a.htm.ttx"));
  }
}

TEST(Manifest, AccountingBlockNamesTheManifestAndItsDigest) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  TempDir t;
  write_file(t / "tree/a.htm", "<b>a</b>");
  write_file(t / "tree/b.htm", "<b>b</b>");
  const std::string manifest = t / "m.sha256";
  write_file(manifest, "an earlier run's line\n");
  const std::string log = t / "run.log";
  const RunResult r =
      striptag({"-.ini", "-1", log, manifest_option(manifest), "-p", t / "tree"});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  // The digest of the whole file as the run left it, earlier lines and all.
  const std::string line = "  Manifest: " + target_path(manifest) + ", 2 files, SHA-256 " +
                           digest_of(manifest) + "\n";
  EXPECT_NE(read_file(log).find(nl("\n  1 directory, 2 files, 0 bytes: \n" + line)),
            std::string::npos)
      << read_file(log);
}

// A copy that could not be written whole gets no line (its input does: it
// was read to its end, in the first read of the file); a manifest that
// cannot take a file's lines ends the run and keeps only whole lines.
TEST(Manifest, FailedWritesLeaveNoLineForWhatIsIncomplete) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  if (e2e::target_is_windows()) GTEST_SKIP() << "ulimit -f does not reach Wine";
  std::string long_text;
  while (long_text.size() < 200000) long_text += "word ";
  const struct {
    const char* what;
    std::string earlier;  // the manifest before the run
    int code;
    std::string out;      // with DIR for the tree
    int new_lines;
  } cases[] = {
      {"a copy over the file-size limit", "", 8,
       "\ncreated:  DIR/a.htm.ttx\nCan't write output file DIR/a.htm.ttx\n"
       "Incomplete output file DIR/a.htm.ttx removed\ncreated:  DIR/b.htm.ttx",
       3},
      // (Under dash's limit of 32 KiB: the next pair would cross it.)
      {"a manifest at the file-size limit", std::string(32700, 'x') + "\n", 8,
       "\ncreated:  DIR/b.htm.ttx\nCan't write manifest file MANIFEST", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    if (c.earlier.empty()) write_file(t / "tree/a.htm", long_text);
    write_file(t / "tree/b.htm", "<b>small</b>");
    const std::string manifest = t / "m.sha256";
    write_file(manifest, c.earlier);
    RunOptions o;
    o.shell_prefix = "ulimit -f 64; ";  // 32 KiB or 64 KiB per file
    const RunResult r = striptag({"-.ini", manifest_option(manifest), "-p", t / "tree"}, o);
    EXPECT_EQ(r.exit_code, c.code);
    std::string out = c.out;
    for (std::size_t at; (at = out.find("DIR")) != std::string::npos;)
      out.replace(at, 3, t / "tree");
    for (std::size_t at; (at = out.find("MANIFEST")) != std::string::npos;)
      out.replace(at, 8, manifest);
    EXPECT_EQ(r.out, out);
    const std::string text = read_file(manifest);
    ASSERT_EQ(text.substr(0, c.earlier.size()), c.earlier);
    const std::vector<Line> lines = lines_of(text.substr(c.earlier.size()));
    ASSERT_EQ(static_cast<int>(lines.size()), c.new_lines) << text.substr(c.earlier.size());
    if (c.new_lines == 3) {
      EXPECT_EQ(lines[0].name, t / "tree/a.htm");
      EXPECT_EQ(lines[0].hex, digest_of(t / "tree/a.htm"));
      EXPECT_EQ(lines[1].name, t / "tree/b.htm");
      EXPECT_EQ(lines[2].name, t / "tree/b.htm.ttx");
      EXPECT_EQ(lines[2].hex, digest_of(t / "tree/b.htm.ttx"));
    }
  }
}

TEST(Manifest, InterruptedRunLeavesWholeLinesOnly) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  if (e2e::target_is_windows())
    GTEST_SKIP() << "a POSIX signal sent to Wine is not a console Ctrl-C";
  std::string big;
  while (big.size() < (48u << 20)) big += "<p>hello world &nbsp; again</p>\n";
  TempDir t;
  write_file(t / "a.htm", "<b>before</b>");
  write_file(t / "b.htm", big);
  const std::string script =
      "cd " + quoted(t.path()) + " && { " + quoted(kExe) +
      " -.ini --manifest=m.sha256 -f '*.htm' -p . </dev/null >out 2>err & pid=$!; i=0; " +
      "while [ ! -s b.htm.ttx ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; " +
      "kill -INT $pid; wait $pid; echo $? >rc; }";
  ASSERT_EQ(std::system(script.c_str()), 0);
  EXPECT_EQ(read_file(t / "rc"), "1\n");
  const std::string text = read_file(t / "m.sha256");
  const std::vector<Line> lines = lines_of(text);
  ASSERT_EQ(lines.size(), 2u) << text;
  EXPECT_EQ(lines[0].name, t / "a.htm");
  EXPECT_EQ(lines[1].name, t / "a.htm.ttx");
  const Captured check = capture("sha256sum -c --quiet " + quoted(t / "m.sha256") + " 2>&1");
  EXPECT_EQ(check.status, 0) << check.out;
}

// The manifest is never an input of the run it records, and no copy takes
// its place; the list of copies on standard output stays as it was.
TEST(Manifest, ManifestInTheTreeIsNoInputAndNoCopy) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  struct Case {
    const char* what;
    const char* manifest;  // in the tree
    bool existed;
    bool m_copied;         // m.htm gets its copy
  };
  const Case cases[] = {
      {"a new manifest in the tree", "new.sha256", false, true},
      {"an existing manifest in the tree", "old.sha256", true, true},
      {"a manifest named as a copy", "m.htm.ttx", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    write_file(t / "tree/a.htm", "<b>a</b>");
    write_file(t / "tree/m.htm", "<b>m</b>");
    const std::string manifest = t / ("tree/" + std::string(c.manifest));
    if (c.existed) write_file(manifest, "");
    // Every file of the tree is selected (*.*).
    const RunResult r = striptag({"-.ini", manifest_option(manifest), "-p", t / "tree"});
    EXPECT_EQ(r.exit_code, c.m_copied ? 0 : 8);
    EXPECT_EQ(r.out, created(t / "tree/a.htm.ttx") +
                         (c.m_copied ? created(t / "tree/m.htm.ttx")
                                     : nl("\nCan't open output file ") + target_path(manifest)));
    EXPECT_FALSE(e2e::file_exists(manifest + ".ttx"));
    EXPECT_EQ(lines_of(read_file(manifest)).size(), c.m_copied ? 4u : 2u);
  }
  // -o stdout: the same list and summary with a manifest as without.
  TempDir t;
  write_file(t / "tree/a.htm", "<b>a</b>");
  const RunResult without = striptag({"-.ini", "-o", "stdout", "-p", t / "tree"});
  e2e::shell("rm -f " + quoted(t / "tree/a.htm.ttx"));
  const RunResult with = striptag(
      {"-.ini", "-o", "stdout", manifest_option(t / "m.sha256"), "-p", t / "tree"});
  EXPECT_EQ(with.exit_code, without.exit_code);
  EXPECT_EQ(e2e::fixed_elapsed(with.out), e2e::fixed_elapsed(without.out));
  EXPECT_EQ(e2e::fixed_elapsed(with.err), e2e::fixed_elapsed(without.err));
}

// The option's forms: long option in either case, INI directive, and a
// missing value.
TEST(Manifest, OptionAndDirectiveForms) {
  if (!program_makes_digests()) GTEST_SKIP() << kNoDigests;
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after the start path; MAN for the name
    std::string ini;
    int code;
    bool kept;
  };
  const Case cases[] = {
      {"lower case", {"--manifest=MAN"}, "", 0, true},
      {"upper case", {"--MANIFEST=MAN"}, "", 0, true},
      {"INI directive", {}, "MANIFEST=MAN\n", 0, true},
      {"INI directive whose name holds another's word", {}, "manifest=MAN\n", 0, true},
      {"no value", {"--manifest"}, "", 5, false},
      {"an empty value", {"--manifest="}, "", 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    write_file(t / "tree/a.htm", "<b>a</b>");
    // (A name with TIME and OLDER in it, which other directives look for.)
    const std::string name = e2e::target_is_windows() ? t / "TIMEOLDER.SHA" : t / "time.older";
    std::string ini = c.ini;
    if (ini.find("MAN\n") != std::string::npos)
      ini.replace(ini.find("MAN\n"), 3, target_path(name));
    std::vector<std::string> args = {"-p", t / "tree"};
    for (std::string a : c.args) {
      if (a.size() > 3 && a.compare(a.size() - 3, 3, "MAN") == 0)
        a.replace(a.size() - 3, 3, target_path(name));
      args.push_back(a);
    }
    if (ini.empty()) {
      args.insert(args.begin(), "-.ini");
    } else {
      write_file(t / "STRIPTAG.ini", ini);
    }
    RunOptions o;
    o.cwd = t.path();
    const RunResult r = striptag(args, o);
    EXPECT_EQ(r.exit_code, c.code) << r.out;
    EXPECT_EQ(lines_of(read_file(name)).size(), c.kept ? 2u : 0u);
  }
}

// A build without digest code says so and ends before any work; a build
// with it names the code in its notice (-@).
TEST(Manifest, BuildWithoutDigestsRefusesIt) {
  TempDir t;
  write_file(t / "tree/a.htm", "<b>a</b>");
  const RunResult notice = striptag({"-@"});
  EXPECT_EQ(notice.exit_code, 5);
  if (program_makes_digests()) {
    const char* code = e2e::target_is_windows() ? "bcrypt.dll" : "OpenSSL's libcrypto";
    EXPECT_NE(notice.out.find(code), std::string::npos) << notice.out;
    return;
  }
  const std::string manifest = t / "m.sha256";
  const RunResult r = striptag({"-.ini", manifest_option(manifest), "-p", t / "tree"});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.out, nl("\nManifest not available in this build: " + target_path(manifest)));
  EXPECT_FALSE(e2e::file_exists(t / "tree/a.htm.ttx"));
  EXPECT_FALSE(e2e::file_exists(manifest));
}

}  // namespace
