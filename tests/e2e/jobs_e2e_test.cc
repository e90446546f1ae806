// End-to-end tests of files converted in parallel (--jobs=N): what a user
// sees is what a run of one file at a time shows, and an interrupt leaves
// no copy that is incomplete and not named.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/accounting_support.h"
#include "tests/e2e/e2e_support.h"

namespace {

using e2e::fixed_elapsed;
using e2e::quoted;
using e2e::read_file;
using e2e::run;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::target_path;
using e2e::TempDir;
using e2e::write_file;
using e2e::block::fixed_times;
using e2e::block::kStars53;

const std::string kExe = STRIPTAG_EXE;

RunResult striptag(const std::vector<std::string>& args, const RunOptions& o = RunOptions()) {
  return run(kExe, args, o);
}

bool program_makes_digests() {
  static const int makes = striptag({"-@"}).out.find("makes no SHA-256") == std::string::npos;
  return makes != 0;
}

std::string text_of_size(std::size_t size, const std::string& unit) {
  std::string text;
  while (text.size() < size) text += unit;
  return text;
}

// The tree every run of the comparison converts, made afresh before each:
// files of no, one and many blocks, in UTF-16 and as XML, in several
// directories, for two patterns; a copy that cannot be made (a directory
// at its name); with `permissions` also an input that cannot be opened, a
// directory that cannot be read and a link that is named, not read.
void make_tree(const std::string& root, bool permissions) {
  const std::string page = "<p>one &amp; two</p><br>three";
  write_file(root + "/empty.htm", "");
  write_file(root + "/one.htm", page);
  write_file(root + "/two.html", page + page);
  write_file(root + "/many.htm", text_of_size(300000, "<p>para&nbsp;graph</p>\n"));
  write_file(root + "/wide.htm", "\xFF\xFE" + e2e::utf16("<b>wide</b> text"));
  for (int d = 0; d < 4; ++d) {
    const std::string dir = root + "/d" + std::to_string(d);
    for (int f = 0; f < 12; ++f)
      write_file(dir + "/f" + std::to_string(f) + (f % 3 == 0 ? ".html" : ".htm"),
                 "<h1>" + std::to_string(d * 100 + f) + "</h1>" +
                     text_of_size(static_cast<std::size_t>(f) * 9000, "<i>x</i> "));
    write_file(dir + "/sub/deep.htm", "<em>deep</em>");
  }
  write_file(root + "/d1/blocked.htm", page);
  write_file(root + "/d1/blocked.htm.ttx/keep", "a directory stands at the copy's name");
  if (!permissions) return;
  write_file(root + "/d2/locked.htm", page);
  write_file(root + "/d3/closed/inside.htm", page);
  ASSERT_EQ(e2e::shell("cd " + quoted(root) + " && chmod -R a+rwX . && chmod 000 d2/locked.htm " +
                       "d3/closed && ln -s one.htm link.htm"),
            0);
}

struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
  std::string log;       // the accounting block, times fixed, --jobs=J
  std::string manifest;  // empty without digests
  std::string copies;    // every .ttx of the tree: name and bytes
};

// The copies of the tree, each named, in the order of their names.
std::string copies_in(const std::string& root) {
  std::string all;
  std::vector<std::string> dirs = {root};
  std::set<std::string> found;
  while (!dirs.empty()) {
    const std::string dir = dirs.back();
    dirs.pop_back();
    for (const std::string& name : e2e::list_dir(dir)) {
      const std::string path = dir + "/" + name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ttx") == 0) {
        found.insert(path);
      } else if (e2e::list_dir(path).size() > 0) {
        dirs.push_back(path);
      }
    }
  }
  for (const std::string& path : found) all += path + ":\n" + read_file(path) + "\n";
  return all;
}

Outcome run_on_fresh_tree(const TempDir& t, const std::string& jobs,
                          const std::vector<std::string>& options, bool merge,
                          const std::string& prefix, bool permissions) {
  const std::string root = t / "tree";
  e2e::shell("chmod -R u+rwX " + quoted(root) + " 2>/dev/null; rm -rf " + quoted(root) + " " +
             quoted(t / "run.log") + " " + quoted(t / "m.sha256") + " " + quoted(t / "copies"));
  make_tree(root, permissions);
  std::vector<std::string> args = {"-.ini", "-r", "-1", t / "run.log", "--jobs=" + jobs};
  if (program_makes_digests()) args.push_back("--manifest=" + target_path(t / "m.sha256"));
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"-f", "*.htm", "*.html", "-p", root});
  RunOptions o;
  o.merge_streams = merge;
  o.shell_prefix = prefix;
  const RunResult r = striptag(args, o);
  Outcome outcome;
  outcome.exit_code = r.exit_code;
  outcome.out = fixed_elapsed(r.out);
  outcome.err = fixed_elapsed(r.err);
  outcome.log = std::regex_replace(fixed_times(read_file(t / "run.log")),
                                   std::regex("--jobs=[0-9]+"), "--jobs=J");
  outcome.manifest = read_file(t / "m.sha256");
  outcome.copies = copies_in(root) + copies_in(t / "copies");
  return outcome;
}

// A parallel run shows what a run of one file at a time shows: the same
// copies, standard output, error stream (both apart and in one stream, with
// the counting pass and the progress lines of -o), accounting block,
// manifest and exit status, on a tree with errors of every kind.
TEST(Jobs, ParallelRunShowsWhatARunOfOneJobShows) {
  std::string prefix;
  std::string why;
  const bool permissions = !e2e::target_is_windows() && e2e::unprivileged_prefix(&prefix, &why);
  TempDir t;
  if (permissions) {
    ASSERT_EQ(e2e::shell("chmod 777 " + quoted(t.path())), 0);
  }
  const struct {
    const char* what;
    std::vector<std::string> options;
    bool merge;
    bool beside;  // the copies beside their inputs (one of them blocked)
  } rows[] = {
      {"the list of copies and the summary apart", {}, false, true},
      {"with -o stdout, both streams in one", {"-o", "stdout"}, true, true},
      {"with a line width", {"-w", "30"}, false, true},
      {"readable text", {"--text"}, false, true},
      {"XML removal", {"--noxml"}, false, true},
      {"every copy below a mirror directory, made as the copies come",
       {"--mirror=" + target_path(t / "copies")}, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Outcome one = run_on_fresh_tree(t, "1", row.options, row.merge, prefix, permissions);
    EXPECT_NE(one.copies.find("deep.htm.ttx:\n"), std::string::npos) << one.copies;
    if (row.beside) {
      EXPECT_EQ(one.exit_code, 8) << one.out;
      EXPECT_NE(one.out.find("Can't open output file"), std::string::npos) << one.out;
    }
    if (permissions) {
      EXPECT_NE(one.out.find("Can't open input file"), std::string::npos) << one.out;
      EXPECT_NE(one.out.find("Can't read directory"), std::string::npos) << one.out;
      EXPECT_NE(one.out.find("Link not followed"), std::string::npos) << one.out;
    }
    for (const char* jobs : {"2", "3", "8"}) {
      SCOPED_TRACE(std::string("--jobs=") + jobs);
      const Outcome many = run_on_fresh_tree(t, jobs, row.options, row.merge, prefix, permissions);
      EXPECT_EQ(many.exit_code, one.exit_code);
      EXPECT_EQ(many.out, one.out);
      EXPECT_EQ(many.err, one.err);
      EXPECT_EQ(many.log, one.log);
      EXPECT_EQ(many.manifest, one.manifest);
      EXPECT_EQ(many.copies, one.copies);
    }
  }
  e2e::shell("chmod -R u+rwX " + quoted(t / "tree"));
}

// An interrupt in a parallel run ends it as USER_ABORTED through the run's
// end: every copy cut short is removed and named, every copy left in the
// tree is named as made and is whole, and the accounting block is closed.
TEST(Jobs, InterruptLeavesNoUnnamedIncompleteCopy) {
  if (e2e::target_is_windows()) GTEST_SKIP() << "a POSIX signal sent to Wine is not a console Ctrl-C";
  const std::string big = text_of_size(48u << 20, "<p>hello world &nbsp; again</p>\n");
  for (const char* sig : {"INT", "TERM"}) {
    SCOPED_TRACE(sig);
    TempDir t;
    // Two long files first, then many short ones in several directories.
    write_file(t / "tree/a-big.htm", big);
    write_file(t / "tree/b-big.htm", big);
    for (int d = 0; d < 3; ++d)
      for (int f = 0; f < 40; ++f)
        write_file(t / ("tree/d" + std::to_string(d) + "/s" + std::to_string(f) + ".htm"),
                   "<p>" + std::to_string(f) + "</p>");
    const std::string script =
        "cd " + quoted(t.path()) + " && { " + quoted(kExe) +
        " -.ini -1 run.log -r --jobs=4 -f '*.htm' -p tree </dev/null >out 2>err & pid=$!; i=0; " +
        "while [ ! -s tree/a-big.htm.ttx ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; " +
        "kill -" + sig + " $pid; wait $pid; echo $? >rc; }";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read_file(t / "rc"), "1\n");
    const std::string out = read_file(t / "out");
    std::set<std::string> named;    // created
    std::set<std::string> removed;  // named as incomplete and removed
    std::smatch m;
    const std::regex line("\n(created:  |Incomplete output file )([^\n]*?)( removed)?(?=\n|$)");
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
      const std::string path = (*it)[2];
      if ((*it)[1] == "created:  ")
        named.insert(path);
      else
        removed.insert(path);
    }
    EXPECT_TRUE(removed.count(t / "tree/a-big.htm.ttx")) << out;
    for (const std::string& path : removed) {
      EXPECT_TRUE(named.count(path)) << path;
      EXPECT_FALSE(e2e::file_exists(path)) << path << " was named removed";
    }
    for (const std::string& path : named) {
      if (removed.count(path)) continue;
      ASSERT_TRUE(e2e::file_exists(path)) << path << " was named as made";
      const std::string input = read_file(path.substr(0, path.size() - 4));
      const std::string n = input.substr(3, input.size() - 7);
      EXPECT_EQ(read_file(path), "\r\n" + n + "\r\n") << path << " is whole";
    }
    // No copy in the tree that the list does not name as made.
    for (int d = 0; d < 3; ++d) {
      for (const std::string& name : e2e::list_dir(t / ("tree/d" + std::to_string(d)))) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ttx") == 0) {
          EXPECT_TRUE(named.count(t / ("tree/d" + std::to_string(d) + "/" + name))) << name;
        }
      }
    }
    EXPECT_FALSE(e2e::file_exists(t / "tree/b-big.htm.ttx") && !named.count(t / "tree/b-big.htm.ttx"));
    EXPECT_NE(read_file(t / "err").find("\nAbnormal termination. Reason: USER_ABORTED\n\n"),
              std::string::npos);
    const std::string log = read_file(t / "run.log");
    EXPECT_NE(log.find(" Abnormal termination. Reason: USER_ABORTED"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 54), kStars53 + "\n") << "the block is closed";
  }
}

// A copy left by an earlier run (X.ttx beside X) is an input of the run;
// in name order X comes first and writes X.ttx anew before X.ttx is read.
// With several workers the two must still be converted one after the
// other: X.ttx is never read while X's worker empties and writes it. Each
// page is long enough (several blocks) that the two would overlap.
TEST(Jobs, FileAndItsOldCopyAreConvertedOneAfterTheOther) {
  TempDir t;
  const std::string page = text_of_size(3000000, "<p>para&nbsp;graph</p>\n");
  const char* const names[] = {"a.htm", "b.htm", "c.htm"};
  auto convert = [&](const std::string& dir, const char* jobs) {
    for (const char* name : names) {
      write_file(dir + "/" + name, page);
      write_file(dir + "/" + name + ".ttx", "an old copy");
    }
    const RunResult r = striptag({"-.ini", jobs, "-f", "*.*", "-p", dir});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  };
  convert(t / "one", "--jobs=1");
  const std::string copy = read_file(t / "one/a.htm.ttx");
  const std::string copy_of_copy = read_file(t / "one/a.htm.ttx.ttx");
  ASSERT_GT(copy_of_copy.size(), 1000000u);
  for (int i = 0; i < 3; ++i) {
    const std::string dir = t / ("three" + std::to_string(i));
    convert(dir, "--jobs=3");
    for (const char* name : names) {
      EXPECT_EQ(read_file(dir + "/" + name + ".ttx"), copy) << name;
      EXPECT_EQ(read_file(dir + "/" + name + ".ttx.ttx"), copy_of_copy) << name;
    }
  }
}

// --jobs takes a whole number from 1 to 256; anything else is an illegal
// option (exit code 5).
TEST(Jobs, OptionTakesAWholeNumber) {
  TempDir t;
  write_file(t / "tree/a.htm", "<b>a</b>");
  for (const char* good : {"--jobs=1", "--jobs=3", "--JOBS=256"}) {
    const RunResult r = striptag({"-.ini", good, "-p", t / "tree"});
    EXPECT_EQ(r.exit_code, 0) << good << r.out;
  }
  for (const char* bad : {"--jobs", "--jobs=", "--jobs=0", "--jobs=257", "--jobs=2x", "--jobs=-1"}) {
    const RunResult r = striptag({"-.ini", bad, "-p", t / "tree"});
    EXPECT_EQ(r.exit_code, 5) << bad << r.out;
  }
}

}  // namespace
