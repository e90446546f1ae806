// Record files on POSIX: what is taken and refused at the name, and whole
// records only when the system takes a write in part.
#include "platform/record_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/temp_root_for_tests.h"

namespace platform {
namespace {

class RecordFileTest : public TempRootTest {
 protected:
  RecordFileTest() : TempRootTest("record") {}
  std::string content(const std::string& rel) {
    std::ifstream in(root_ + rel, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(RecordFileTest, TakesRegularFilesAndRefusesTheRestWithoutWaiting) {
  file("old", "first\n");
  link("old", "to-old");
  dir("d");
  ASSERT_EQ(mkfifo((root_ + "fifo").c_str(), 0666), 0);
  struct Case {
    std::string path;
    bool taken;
    std::string after;  // the file's bytes after "next\n" was appended
  };
  const Case cases[] = {
      {root_ + "new", true, "next\n"},
      {root_ + "old", true, "first\nnext\n"},
      {root_ + "to-old", true, "first\nnext\nnext\n"},  // a link to a regular file
      {root_ + "fifo", false, ""},                        // no reader: would wait
      {root_ + "d", false, ""},
      {"/dev/null", false, ""},                           // never opened for writing
      {root_ + "no/such/dir/m", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    RecordFile f;
    ASSERT_EQ(f.open(c.path), c.taken) << c.path;
    if (!c.taken) {
      EXPECT_FALSE(f.append("x", 1)) << c.path;
      continue;
    }
    EXPECT_TRUE(f.append("next\n", 5)) << c.path;
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.close()) << "closed already";
    std::ifstream in(c.path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), c.after) << c.path;
  }
}

// A write the file-size limit cuts short leaves the file as it was, in a
// child process that keeps the limit to itself.
TEST_F(RecordFileTest, WriteCutShortIsTakenBack) {
  file("m", std::string(1000, 'a') + "\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    RecordFile f;
    if (!f.open(root_ + "m")) _exit(2);
    const std::string line(100, 'b');
    const bool fits = f.append("ok\n", 3);
    const bool too_long = f.append((line + "\n").data(), line.size() + 1);
    f.close();
    _exit(fits && !too_long ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(content("m"), std::string(1000, 'a') + "\nok\n");
}

}  // namespace
}  // namespace platform
