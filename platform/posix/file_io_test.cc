// What create_output does with whatever stands at an output's name, with
// both orders of its opens (see create_output).
#include "platform/file_io.h"
#include "platform/posix/temp_root_for_tests.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

class CreateOutputTest : public TempRootTest {
 protected:
  CreateOutputTest() : TempRootTest("cout") {}

  // The ASSERT macros here return only from this helper, so a failed write does not by itself stop
  // the calling test.
  void write(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }
  static std::string read(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A missing file reads as "(none)", which a check can tell apart from an empty file.
    if (f == nullptr) return "(none)";
    std::string out;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
  }

  // Leaves create_output with the name of its previous output taken (or
  // not), so that the next call opens in that order.
  void prime(bool previous_taken) {
    const std::string name = root_ + "primer";
    unlink(name.c_str());
    // With "old" at the name, create_output finds it taken and goes through its reuse path; with
    // the name unlinked, its exclusive create succeeds.
    if (previous_taken) write(name, "old");
    bool existed = false;
    std::FILE* f = create_output(name, false, &existed);
    ASSERT_NE(f, nullptr);
    // existed shows which path ran, so it must equal previous_taken.
    ASSERT_EQ(existed, previous_taken);
    std::fclose(f);
  }
};

// What stands at the output's name, and how it must be left.
struct Case {
  const char* what;
  // The test skips a false make only for the device case, which needs privilege; any other false
  // is a failure.
  std::function<bool(const std::string& dir, const std::string& out)> make;  // false: cannot here
  bool created;  // else create_output fails
  std::function<void(const std::string& dir)> check;
  // For these cases an inotify watch checks that the old object saw no open at all.
  bool never_opened = false;  // what stood there is only looked at
};

// Creates a regular file `name` holding `bytes`.
bool put(const std::string& name, const std::string& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  return std::fclose(f) == 0;
}

TEST_F(CreateOutputTest, WhateverStandsAtTheNameIsReplacedNeverWrittenThrough) {
  // A reader holding a FIFO open would get whatever is written into it.
  int fifo_reader = -1;
  // Inode of the file put at the name; the reuse case expects the output to have this same inode,
  // so the file was emptied in place and not replaced.
  ino_t reused_inode = 0;
  const Case cases[] = {
      {"nothing", [](const std::string&, const std::string&) { return true; }, true, nullptr},
      {"a file of one name, reused in place",
       [&](const std::string&, const std::string& out) {
         struct stat st;
         const bool ok = put(out, "old contents") && stat(out.c_str(), &st) == 0;
         reused_inode = st.st_ino;
         return ok;
       },
       true,
       [&](const std::string& dir) {
         struct stat st;
         ASSERT_EQ(stat((dir + "out").c_str(), &st), 0);
         EXPECT_EQ(st.st_ino, reused_inode);
       }},
      {"a file with a second name",
       [](const std::string& dir, const std::string& out) {
         // A hard link gives out a second name; since the file has two names it must not be
         // emptied, so "input" has to keep its contents.
         return put(dir + "input", "evidence") && ::link((dir + "input").c_str(), out.c_str()) == 0;
       },
       true, [](const std::string& dir) { EXPECT_EQ(read(dir + "input"), "evidence"); }, true},
      {"a link to a file",
       [](const std::string& dir, const std::string& out) {
         // The link's target must keep "evidence": the link is removed, not written through.
         return put(dir + "target", "evidence") && symlink("target", out.c_str()) == 0;
       },
       true, [](const std::string& dir) { EXPECT_EQ(read(dir + "target"), "evidence"); }},
      {"a dangling link",
       [](const std::string&, const std::string& out) { return symlink("nowhere", out.c_str()) == 0; },
       true, [](const std::string& dir) { EXPECT_EQ(read(dir + "nowhere"), "(none)"); }},
      {"a link to a directory",
       [](const std::string& dir, const std::string& out) {
         return mkdir((dir + "folder").c_str(), 0777) == 0 && symlink("folder", out.c_str()) == 0;
       },
       true,
       [](const std::string& dir) {
         struct stat st;
         EXPECT_EQ(stat((dir + "folder").c_str(), &st), 0);
         EXPECT_TRUE(S_ISDIR(st.st_mode));
       }},
      {"a FIFO without a reader",
       [](const std::string&, const std::string& out) { return mkfifo(out.c_str(), 0666) == 0; },
       true, nullptr, true},
      {"a FIFO a reader holds open",
       [&](const std::string&, const std::string& out) {
         if (mkfifo(out.c_str(), 0666) != 0) return false;
         // Non-blocking, so that this open of a FIFO without a writer returns at once; this reader
         // would receive anything written into the FIFO.
         fifo_reader = open(out.c_str(), O_RDONLY | O_NONBLOCK);
         return fifo_reader >= 0;
       },
       true,
       [&](const std::string&) {
         char byte;
         // Both 0 (no writer) and -1 (nothing to read yet) mean that no byte arrived.
         EXPECT_LE(::read(fifo_reader, &byte, 1), 0) << "a byte went into the FIFO";
         close(fifo_reader);
       },
       true},
      {"a device (a copy of /dev/null's node)",
       [](const std::string&, const std::string& out) {
         // Needs privilege: where mknod fails, the loop skips this case instead of failing.
         return mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       true, nullptr, true},
      {"a directory",
       [](const std::string&, const std::string& out) { return mkdir(out.c_str(), 0777) == 0; },
       false,
       [](const std::string& dir) {
         struct stat st;
         EXPECT_EQ(lstat((dir + "out").c_str(), &st), 0);
         EXPECT_TRUE(S_ISDIR(st.st_mode)) << "the directory stays";
       }},
  };
  // A FIFO open that blocked would hang here: the alarm ends the test
  // binary instead.
  alarm(60);
  // Each case runs twice, once for each order of create_output's opens, as prime leaves it.
  for (bool previous_taken : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (previous_taken ? ", previous name taken" : ", previous name free"));
      const std::string dir = root_ + "case/";
      // The case directory is rebuilt each round, so nothing from one case can reach the next.
      ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
      ASSERT_EQ(mkdir(dir.c_str(), 0777), 0);
      const std::string out = dir + "out";
      if (!c.make(dir, out)) {
        if (std::string(c.what).find("device") != std::string::npos) continue;  // needs privilege
        FAIL() << "cannot make the fixture";
      }
      struct stat before;
      // The watch is added and existed is expected to be true only when the fixture left something
      // at the name.
      const bool something = lstat(out.c_str(), &before) == 0;
      // Priming comes before the watch is added, so its own opens are never counted.
      prime(previous_taken);
      // Every open of what stands at the name shows as an event here.
      const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
      ASSERT_GE(watch, 0);
      if (something) {
        // IN_DONT_FOLLOW puts the watch on a link itself, not on what it points to.
        ASSERT_GE(inotify_add_watch(watch, out.c_str(), IN_OPEN | IN_DONT_FOLLOW), 0);
      }
      // existed starts at the opposite of the expected value, so a call that leaves it untouched
      // fails the check below.
      bool existed = !something;
      std::FILE* f = create_output(out, false, &existed);
      alignas(inotify_event) char events[4096];
      bool opened = false;
      // The inotify descriptor is non-blocking: with no events, read returns -1 and the loop below
      // does not run.
      const ssize_t got = ::read(watch, events, sizeof events);
      for (ssize_t at = 0; at < got;) {  // (removing the name's last link adds IN_IGNORED)
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        opened = opened || (e->mask & IN_OPEN) != 0;
        // Events vary in length: each header is followed by e->len bytes of name.
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
      close(watch);
      if (c.never_opened) {
        EXPECT_FALSE(opened) << "what stood at the name was opened";
      }
      EXPECT_EQ(existed, something);
      if (!c.created) {
        EXPECT_EQ(f, nullptr);
      } else {
        ASSERT_NE(f, nullptr);
        struct stat st;
        ASSERT_EQ(fstat(fileno(f), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode) && st.st_nlink == 1) << "the output is a file of one name";
        EXPECT_EQ(st.st_size, 0);
        ASSERT_EQ(std::fwrite("new", 1, 3, f), 3u);
        ASSERT_EQ(std::fclose(f), 0);
        struct stat at_name;
        ASSERT_EQ(lstat(out.c_str(), &at_name), 0);
        EXPECT_EQ(at_name.st_ino, st.st_ino) << "the name holds the file written";
        EXPECT_EQ(read(out), "new");
      }
      if (c.check) c.check(dir);
    }
  }
  alarm(0);
}

// A file of the run's record: what is taken, what is refused, and that
// nothing waits.
TEST_F(CreateOutputTest, RecordFileIsAFileOrACharacterDeviceAndNothingWaits) {
  alarm(60);  // an open that waits would fail the test, not hang it
  int fifo_writer = -1;
  // taken says whether open_record must return a stream; regular says what it must report for a
  // stream it returns.
  const struct {
    const char* what;
    std::function<bool(const std::string& path)> make;  // false: cannot here
    bool taken;
    bool regular;
  } cases[] = {
      {"nothing: created", [](const std::string&) { return true; }, true, true},
      {"a file", [](const std::string& p) { return put(p, "earlier run\n"); }, true, true},
      {"a link to a file",
       [&](const std::string& p) {
         return put(root_ + "target", "earlier run\n") && symlink("target", p.c_str()) == 0;
       },
       true, true},
      {"a character device", [](const std::string& p) { return symlink("/dev/null", p.c_str()) == 0; },
       true, false},
      {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0666) == 0; }, false, false},
      {"a FIFO a writer waits on",
       [&](const std::string& p) {
         if (mkfifo(p.c_str(), 0666) != 0) return false;
         // Read-write and non-blocking, so this open does not wait for a reader; the FIFO must
         // still be refused.
         fifo_writer = open(p.c_str(), O_RDWR | O_NONBLOCK);
         return fifo_writer >= 0;
       },
       false, false},
      {"a link to a FIFO",
       [](const std::string& p) {
         // The FIFO is moved aside and linked to, so only a check that follows the link sees that
         // it is a FIFO.
         return mkfifo(p.c_str(), 0666) == 0 && rename(p.c_str(), (p + ".fifo").c_str()) == 0 &&
                symlink((p + ".fifo").c_str(), p.c_str()) == 0;
       },
       false, false},
      {"a directory", [](const std::string& p) { return mkdir(p.c_str(), 0777) == 0; }, false, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = root_ + "record" + std::to_string(n++);
    if (!c.make(path)) {
      ADD_FAILURE() << "could not make it here";
      continue;
    }
    // regular starts at the wrong value, so the check below shows that open_record set it.
    bool regular = !c.regular;
    std::FILE* f = open_record(path, &regular);
    // The writer is closed right after the call; it only had to be there while open_record ran.
    if (fifo_writer >= 0) {
      close(fifo_writer);
      fifo_writer = -1;
    }
    if (!c.taken) {
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(regular, c.regular);
    if (c.regular) {
      // Read from the start, written at the end, cut where asked.
      ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
      char first = '\0';
      // had_text tells whether the earlier run's text was there, which holds for the file and link
      // cases but not for the created one.
      const bool had_text = std::fread(&first, 1, 1, f) == 1;
      ASSERT_EQ(std::fseek(f, 0, SEEK_SET), 0);
      ASSERT_GE(std::fputs("new\n", f), 0);
      ASSERT_EQ(std::fflush(f), 0);
      EXPECT_EQ(read(path), had_text ? "earlier run\nnew\n" : "new\n");
      // Cutting to 3 bytes leaves "ear" of the earlier text, or "new" where the file started
      // empty.
      ASSERT_TRUE(truncate_record(f, 3));
      EXPECT_EQ(read(path), had_text ? "ear" : "new");
    }
    EXPECT_EQ(std::fclose(f), 0);
  }
  alarm(0);
}

}  // namespace
}  // namespace platform
