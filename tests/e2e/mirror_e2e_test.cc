// End-to-end tests of STRIPTAG on evidence that must stay as it is: copies
// made below a directory of their own (--mirror), links named instead of
// read (unless --follow), and no time in the walked tree changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;

using e2e::created;
using e2e::nl;
using e2e::read_file;
using e2e::RunOptions;
using e2e::RunResult;
using e2e::shell;
using e2e::target_path;
using e2e::TempDir;
using e2e::write_file;

const std::string kStriptag = STRIPTAG_EXE;

bool windows() { return e2e::target_is_windows(); }

// Where --mirror=`out` puts the copy of the input at host path `input`:
// below `out`, the input's full path without its root. A Windows program
// sees the host's root as drive Z:, which maps to "Z".
std::string mirrored(const std::string& out, const std::string& input) {
  return out + (windows() ? "/Z" : "") + input + ".ttx";
}

std::string mirror_arg(const std::string& out) { return "--mirror=" + target_path(out); }

std::string not_followed(const std::string& link) {
  return nl("\nLink not followed: ") + target_path(link);
}

// Everything a run could change in a tree but access times (which the
// listing made here changes itself): each entry's name, kind, rights, size,
// content or link target, modification and change times.
std::string tree_state(const std::string& root) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string path = it->path().string();
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) continue;
    std::string line = path.substr(root.size()) + " " + std::to_string(st.st_mode) + " " +
                       std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) +
                       "." + std::to_string(st.st_mtim.tv_nsec) + " " +
                       std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
    if (S_ISLNK(st.st_mode)) line += " -> " + fs::read_symlink(path, ec).string();
    if (S_ISREG(st.st_mode)) line += " " + read_file(path);
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The files below `root` with their contents, and the directories.
std::string files_below(const std::string& root) {
  std::vector<std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const std::string path = it->path().string();
    lines.push_back(path.substr(root.size()) +
                    (it->is_directory() ? "/" : ": " + read_file(path)));
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// A mount made for one test and undone by the destructor (lazily as the
// last resort: it must not outlive the test). Only root mounts.
class TestMount {
 public:
  TestMount(const std::string& what, const std::string& point, const std::string& options)
      : point_(point) {
    if (geteuid() != 0) {
      why_ = "mounting needs root";
      return;
    }
    mounted_ = shell("mount " + options + " " + e2e::quoted(what) + " " + e2e::quoted(point) +
                     " >/dev/null 2>&1") == 0;
    if (!mounted_) why_ = "mount " + options + " is refused here";
  }
  ~TestMount() {
    if (mounted_ && shell("umount " + e2e::quoted(point_) + " 2>/dev/null || umount -l " +
                          e2e::quoted(point_)) != 0)
      std::fprintf(stderr, "could not unmount %s\n", point_.c_str());
  }
  TestMount(const TestMount&) = delete;
  TestMount& operator=(const TestMount&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  /// Mounts it again read-only; false (with why()) when that is refused.
  bool remount_read_only() {
    if (shell("mount -o remount,bind,ro " + e2e::quoted(point_) + " >/dev/null 2>&1") == 0) return true;
    why_ = "a bind mount cannot be made read-only here";
    return false;
  }

 private:
  std::string point_;
  std::string why_;
  bool mounted_ = false;
};

// The names of the evidence tree of the read-only runs, in the order the
// walk converts them (a directory's subdirectories first; then its files,
// sorted by the upper-cased name byte by byte).
std::vector<std::string> evidence_names() {
  std::vector<std::string> names = {"sub/b.htm", "-dash.htm", "a.htm"};
  if (!windows()) {
    // Bytes a Windows name cannot hold, or that Wine shows otherwise.
    names.push_back("back\\slash.htm");
    names.push_back("new\nline.htm");
  }
  names.push_back("sp ace.htm");
  if (!windows()) names.push_back("\xff\xfe odd.htm");
  return names;
}

// A read-only tree: every copy goes below the mirror directory, the run
// ends with 0, and the tree is as it was, on the first run and on a rerun,
// which maps every copy to the same place.
TEST(Mirror, ReadOnlyTreeGetsEveryCopyBelowTheMirrorAndStaysAsItWas) {
  enum class Lock { kRights, kReadOnlyMount };
  const struct {
    const char* what;
    Lock lock;
  } cases[] = {
      {"no write right, run as a user who is not root", Lock::kRights},
      {"a read-only bind mount, run as root", Lock::kReadOnlyMount},
  };
  std::string skipped;
  int ran = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    TempDir work;
    const std::string tree = t / "evidence";
    const std::vector<std::string> names = evidence_names();
    for (size_t i = 0; i < names.size(); ++i)
      write_file(tree + "/" + names[i], "<b>copy " + std::to_string(i) + "</b>");
    std::string walked = tree;  // the path the run is given
    RunOptions o;
    std::unique_ptr<TestMount> mount;
    if (c.lock == Lock::kRights) {
      std::string why;
      if (windows()) {
        skipped += std::string(c.what) + ": POSIX rights do not bind a program under Wine; ";
        continue;
      }
      if (!e2e::unprivileged_prefix(&o.shell_prefix, &why)) {
        skipped += std::string(c.what) + ": " + why + "; ";
        continue;
      }
      ASSERT_EQ(shell("chmod -R a-w " + e2e::quoted(tree) + " && chmod 0777 " + e2e::quoted(work.path())),
                0);
    } else {
      fs::create_directory(work / "mnt");
      mount.reset(new TestMount(tree, work / "mnt", "--bind"));
      if (!mount->mounted() || !mount->remount_read_only()) {
        skipped += std::string(c.what) + ": " + mount->why() + "; ";
        continue;
      }
      walked = work / "mnt";
    }
    ++ran;
    const std::string out = work / "copies";
    const std::string before = tree_state(tree);
    std::string expected;
    for (const std::string& name : names) expected += created(mirrored(out, walked + "/" + name));
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE("run " + std::to_string(run));
      const RunResult r = e2e::run(kStriptag, {"-r", mirror_arg(out), "-p", walked}, o);
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_EQ(r.out, expected);
      for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(read_file(mirrored(out, walked + "/" + names[i])), "copy " + std::to_string(i))
            << names[i];
      EXPECT_EQ(tree_state(tree), before) << "the evidence tree changed";
    }
  }
  if (ran == 0) GTEST_SKIP() << skipped;
}

// Every start path maps below the mirror by its full path: two trees land
// apart, a start path given relative lands where its absolute form does
// (and is walked once), and a rerun finds its copies where it left them.
TEST(Mirror, StartPathsMapApartAndTheSameOnEveryRun) {
  TempDir t;
  TempDir work;
  write_file(t / "one/a.htm", "<i>one</i>");
  write_file(t / "two/a.htm", "<i>two</i>");
  const std::string out = work / "copies";
  RunOptions o;
  o.cwd = t.path();
  const std::string expected =
      created(mirrored(out, t / "one/a.htm")) + created(mirrored(out, t / "two/a.htm"));
  for (int run = 1; run <= 2; ++run) {
    const RunResult r =
        e2e::run(kStriptag, {mirror_arg(out), "-p", "one", t / "two", "two"}, o);
    EXPECT_EQ(r.exit_code, 0) << "run " << run;
    EXPECT_EQ(r.out, expected) << "run " << run;
    EXPECT_EQ(e2e::list_dir(out).size(), 1u) << "run " << run << ": one root below the mirror";
    const std::string below = out + (windows() ? "/Z" : "") + t.path();
    EXPECT_EQ(files_below(below), "/one/\n/one/a.htm.ttx: one\n/two/\n/two/a.htm.ttx: two\n")
        << "run " << run;
  }
  EXPECT_EQ(e2e::list_dir(t.path()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(e2e::list_dir(t / "one"), (std::vector<std::string>{"a.htm"}));
}

// The mirror directory is never walked, wherever it lies: inside the
// walked tree, as a start path of its own, or reached by another name.
TEST(Mirror, MirrorDirectoryIsNeverWalked) {
  const struct {
    const char* what;
    bool extra_start_in_mirror;  // the mirror (and a directory in it) named as start paths
    bool through_link;           // the tree walked through a link to it
  } cases[] = {
      {"inside the walked tree", false, false},
      {"named as start paths", true, false},
      {"the tree walked through a link to it", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.through_link && windows()) continue;  // Wine shows no host link as one
    TempDir t;
    TempDir aliases;
    write_file(t / "a.htm", "<b>a</b>");
    write_file(t / "sub/b.htm", "<b>b</b>");
    const std::string out = t / "out";
    std::string walked = t.path();
    if (c.through_link) {
      walked = aliases / "alias";
      ASSERT_EQ(symlink(t.path().c_str(), walked.c_str()), 0);
    }
    std::vector<std::string> args = {"-r", mirror_arg(out), "-p", walked};
    if (c.extra_start_in_mirror) {
      args.push_back(out);
      args.push_back(out + (windows() ? "/Z" : "") + t.path());
    }
    std::string expected =
        created(mirrored(out, walked + "/sub/b.htm")) + created(mirrored(out, walked + "/a.htm"));
    // Start paths in the mirror are named, and the run is no success.
    for (size_t i = 4; i < args.size(); ++i)
      expected += nl("\nStart path in the mirror directory not walked: ") +
                  target_path(args[i]) + (windows() ? "\\" : "/");
    for (int run = 1; run <= 2; ++run) {
      const RunResult r = e2e::run(kStriptag, args);
      EXPECT_EQ(r.exit_code, c.extra_start_in_mirror ? 10 : 0) << "run " << run;
      EXPECT_EQ(r.out, expected) << "run " << run << ": no copy of a copy";
    }
    EXPECT_EQ(e2e::list_dir(t.path()), (std::vector<std::string>{"a.htm", "out", "sub"}));
  }
}

// A copy that cannot be made, or not finished, below the mirror is named
// and the run ends with 8; nothing leaves the mirror through a link, and
// what a link at a copy's name leads to is never written.
TEST(Mirror, CopiesThatCannotBeMadeAreNamedAndNothingLeavesTheMirror) {
  const struct {
    const char* what;
    bool posix_only;
    // Prepares the mirror `out` for the tree `tree` (its one input a.htm),
    // `elsewhere` a directory outside both.
    void (*prepare)(const std::string& out, const std::string& tree, const std::string& elsewhere);
    std::string shell_prefix;
    int code;
    const char* out;  // COPY stands for the copy's path
  } cases[] = {
      {"a directory on the way is a link out of the mirror", true,
       [](const std::string& out, const std::string& tree, const std::string& elsewhere) {
         const std::string first = tree.substr(0, tree.find('/', 1));  // "/tmp"
         fs::create_directories(out);
         ASSERT_EQ(symlink(elsewhere.c_str(), (out + first).c_str()), 0);
       },
       "", 8, "\nCan't open output file COPY"},
      {"the copy's name is a link to a file elsewhere", true,
       [](const std::string& out, const std::string& tree, const std::string& elsewhere) {
         fs::create_directories(out + tree);
         ASSERT_EQ(symlink((elsewhere + "/victim").c_str(), (out + tree + "/a.htm.ttx").c_str()),
                   0);
       },
       "", 0, "\ncreated:  COPY"},
      {"the mirror cannot be made: a file stands in its way", false,
       [](const std::string& out, const std::string&, const std::string&) {
         write_file(out, "a file, no directory");
       },
       "", 8, "\nCan't open output file COPY"},
      {"the copy cannot be finished: the file size limit", true,
       [](const std::string&, const std::string&, const std::string&) {}, "ulimit -f 64; ", 8,
       "\ncreated:  COPY\nCan't write output file COPY\nIncomplete output file COPY removed"},
  };
  std::string big;
  while (big.size() < 200000) big += "word ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.posix_only && windows()) continue;  // Wine shows no host link, takes no ulimit
    TempDir t;
    TempDir elsewhere;
    write_file(t / "a.htm", big);
    write_file(elsewhere / "victim", "not to be touched");
    const std::string out = t / "copies";
    c.prepare(out, t.path(), elsewhere.path());
    RunOptions o;
    o.shell_prefix = c.shell_prefix;
    const RunResult r = e2e::run(kStriptag, {mirror_arg(out), "-f", "*.htm", "-p", t.path()}, o);
    EXPECT_EQ(r.exit_code, c.code);
    std::string expected = c.out;
    for (size_t at; (at = expected.find("COPY")) != std::string::npos;)
      expected.replace(at, 4, target_path(mirrored(out, t / "a.htm")));
    EXPECT_EQ(r.out, nl(expected));
    EXPECT_EQ(e2e::list_dir(elsewhere.path()), (std::vector<std::string>{"victim"}));
    EXPECT_EQ(read_file(elsewhere / "victim"), "not to be touched");
    if (c.code == 0) {
      struct stat st;
      ASSERT_EQ(lstat(mirrored(out, t / "a.htm").c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link was replaced by the copy";
    } else if (!c.shell_prefix.empty()) {
      EXPECT_FALSE(e2e::file_exists(mirrored(out, t / "a.htm"))) << "no truncated copy is left";
    }
  }
}

// Links in the walked tree: without --follow none is read (each is named,
// the exit status stays 0), whether it leads inside or outside the tree,
// absolutely or relatively, to a file, a directory or nowhere; its target
// inside the tree is converted under its own name. --follow reads links to
// files as before, and passes over the others without a word.
TEST(Links, AreNamedNotReadUnlessFollowed) {
  if (windows()) GTEST_SKIP() << "Wine shows a host's symbolic link as the file it leads to";
  TempDir t;
  TempDir outside;
  const std::string tree = t.path();
  write_file(t / "in.htm", "<b>in</b>");
  write_file(t / "sub/deep.htm", "<b>deep</b>");
  write_file(outside / "victim.htm", "<b>victim</b>");
  const struct {
    const char* name;
    std::string target;
  } links[] = {
      {"abs_in.htm", t / "in.htm"},
      {"abs_out.htm", outside / "victim.htm"},
      {"dangling.htm", "nowhere.htm"},
      {"dir.htm", "sub"},
      {"rel_in.htm", "in.htm"},
      {"rel_out.htm", "../" + fs::path(outside.path()).filename().string() + "/victim.htm"},
  };
  // (The two temporary directories have the same parent: "rel_out.htm"
  // leads out of the tree through it.)
  for (const auto& l : links) ASSERT_EQ(symlink(l.target.c_str(), (t / l.name).c_str()), 0);
  const std::string out = outside / "copies";
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::string out;
    std::vector<std::string> copies;  // the names that got a copy
  } cases[] = {
      {"links not followed",
       {},
       created(mirrored(out, tree + "/sub/deep.htm")) + not_followed(t / "abs_in.htm") +
           not_followed(t / "abs_out.htm") + not_followed(t / "dangling.htm") +
           not_followed(t / "dir.htm") + created(mirrored(out, tree + "/in.htm")) +
           not_followed(t / "rel_in.htm") + not_followed(t / "rel_out.htm"),
       {"in.htm"}},
      {"excluded links are not named either",
       {"-x", "ABS_*", "DANGLING.HTM"},
       created(mirrored(out, tree + "/sub/deep.htm")) + not_followed(t / "dir.htm") +
           created(mirrored(out, tree + "/in.htm")) + not_followed(t / "rel_in.htm") +
           not_followed(t / "rel_out.htm"),
       {"in.htm"}},
      {"--follow",
       {"--follow"},
       created(mirrored(out, tree + "/sub/deep.htm")) +
           created(mirrored(out, tree + "/abs_in.htm")) +
           created(mirrored(out, tree + "/abs_out.htm")) +
           created(mirrored(out, tree + "/in.htm")) +
           created(mirrored(out, tree + "/rel_in.htm")) +
           created(mirrored(out, tree + "/rel_out.htm")),
       {"abs_in.htm", "abs_out.htm", "in.htm", "rel_in.htm", "rel_out.htm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    std::vector<std::string> args = {"-r", mirror_arg(out), "-f", "*.htm"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("-p");
    args.push_back(tree);
    const RunResult r = e2e::run(kStriptag, args);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, c.out);
    std::vector<std::string> copies;
    for (const std::string& name : e2e::list_dir(fs::path(mirrored(out, tree + "/x")).parent_path().string())) {
      if (name != "sub") copies.push_back(name.substr(0, name.size() - 4));
    }
    EXPECT_EQ(copies, c.copies);
    for (const std::string& name : c.copies) {
      const bool victim = name.find("out") != std::string::npos;
      EXPECT_EQ(read_file(mirrored(out, tree + "/" + name)), victim ? "victim" : "in") << name;
    }
  }
}

// The times of one entry, as lstat gives them (a link's own).
struct Times {
  struct timespec a, m, c;
};

bool times_of(const std::string& path, Times* times) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  *times = Times{st.st_atim, st.st_mtim, st.st_ctim};
  return true;
}

std::string show(const Times& t) {
  auto one = [](const struct timespec& ts) {
    return std::to_string(ts.tv_sec) + "." + std::to_string(ts.tv_nsec);
  };
  return "access " + one(t.a) + ", modification " + one(t.m) + ", change " + one(t.c);
}

// Sets the access and modification times of `path` (a link's own) to a
// day long past, so that any later access shows, under relatime too.
bool age(const std::string& path) {
  const struct timespec past[2] = {{1500000000, 0}, {1500000000, 0}};
  return utimensat(AT_FDCWD, path.c_str(), past, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the file system under `dir` records reads in access times: of a
// file read and of a directory listed. Empty when it does; why not else.
std::string access_times_recorded(const std::string& dir) {
  const std::string file = dir + "/probe.txt", sub = dir + "/probe.dir";
  write_file(file, "p");
  fs::create_directory(sub);
  Times before_file, before_dir, after_file, after_dir;
  if (!age(file) || !age(sub) || !times_of(file, &before_file) || !times_of(sub, &before_dir))
    return "the probe's times cannot be set";
  read_file(file);
  e2e::list_dir(sub);
  if (!times_of(file, &after_file) || !times_of(sub, &after_dir)) return "the probe is gone";
  fs::remove(file);
  fs::remove(sub);
  if (after_file.a.tv_sec == before_file.a.tv_sec)
    return "the file system here does not record reads of files in their access times";
  if (after_dir.a.tv_sec == before_dir.a.tv_sec)
    return "the file system here does not record listings in directories' access times";
  return "";
}

// A run that walks the whole tree, counting pass included, and puts its
// copies elsewhere changes no time of any entry of the tree: directories,
// files, links of every kind, a FIFO, nor of a file a link leads to.
TEST(Mirror, NoTimeInTheWalkedTreeChanges) {
  if (windows()) GTEST_SKIP() << "access times are kept on Linux only";
  TempDir t;
  // Where it can, on a tmpfs that records every access (strictatime);
  // elsewhere in a temporary directory, when its file system records them.
  fs::create_directory(t / "mnt");
  TestMount mount("tmpfs", t / "mnt", "-t tmpfs -o strictatime");
  const std::string base = mount.mounted() ? t / "mnt" : t.path();
  const std::string why = access_times_recorded(base);
  if (!why.empty()) GTEST_SKIP() << why << (mount.mounted() ? "" : " (and " + mount.why() + ")");

  const std::string tree = base + "/evidence";
  const std::string outside = base + "/outside.htm";
  write_file(tree + "/a.htm", "<b>a</b>");
  write_file(tree + "/sub/b.htm", "<b>b</b>");
  write_file(tree + "/sub/deep/c.txt", "c");
  write_file(outside, "<b>outside</b>");
  struct {
    const char* name;
    std::string target;
  } const links[] = {
      {"abs.htm", tree + "/a.htm"},     {"rel.htm", "a.htm"},    {"out.htm", outside},
      {"dangling.htm", "nowhere.htm"},  {"dirlink", "sub"},      {"sub/up.htm", "../a.htm"},
  };
  for (const auto& l : links) ASSERT_EQ(symlink(l.target.c_str(), (tree + "/" + l.name).c_str()), 0);
  ASSERT_EQ(mkfifo((tree + "/fifo.htm").c_str(), 0644), 0);
  std::vector<std::string> entries = {tree, tree + "/sub", tree + "/sub/deep", tree + "/a.htm",
                                      tree + "/sub/b.htm", tree + "/sub/deep/c.txt",
                                      tree + "/fifo.htm", outside};
  for (const auto& l : links) entries.push_back(tree + "/" + l.name);
  // Deepest first: aging a directory's entries leaves its own times.
  std::vector<Times> before(entries.size());
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) ASSERT_TRUE(age(*it)) << *it;
  for (size_t i = 0; i < entries.size(); ++i) ASSERT_TRUE(times_of(entries[i], &before[i]));

  const std::string out = t / "copies";
  const RunResult r = e2e::run(kStriptag, {"-r", "-o", "stdout", mirror_arg(out), "-p", tree});
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ASSERT_EQ(read_file(mirrored(out, tree + "/sub/deep/c.txt")), "c") << "the tree was walked";
  for (size_t i = 0; i < entries.size(); ++i) {
    Times after;
    ASSERT_TRUE(times_of(entries[i], &after));
    EXPECT_EQ(show(after), show(before[i])) << entries[i];
  }
}

}  // namespace
