// What the end-to-end tests of the run's record share: the expected lines
// of an accounting block, and a case of one page to convert from a working
// directory of its own.
#ifndef TESTS_E2E_ACCOUNTING_SUPPORT_H_
#define TESTS_E2E_ACCOUNTING_SUPPORT_H_

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/e2e_support.h"

namespace e2e {
namespace block {

inline const std::string kStars40(40, '*');
inline const std::string kStars53(53, '*');

/// The block's text with the finishing time and the elapsed figures, which
/// differ from run to run, fixed.
inline std::string fixed_times(const std::string& text) {
  static const std::regex finished("Finished: .{24}");
  return fixed_elapsed(std::regex_replace(text, finished, "Finished: T"));
}

/// STRIPTAG as it names itself: the file the system started.
inline std::string program() {
  if (target_is_windows()) return target_path(STRIPTAG_EXE);
  return std::filesystem::canonical(STRIPTAG_EXE).string();
}

/// The echo of a command line: every argument after a blank.
inline std::string echoed(const std::vector<std::string>& args) {
  std::string line = " " + program();
  for (const std::string& a : args) {
    const bool host_path = !a.empty() && a[0] == '/';
    line += " " + (host_path ? target_path(a) : a);
  }
  return line + "\n";
}

/// The closing lines of a block, from the totals on.
inline std::string closing(int dirs, int files, const std::string& abnormal = "") {
  return abnormal + "\n  " + std::to_string(dirs) + (dirs == 1 ? " directory, " : " directories, ") +
         std::to_string(files) + " files, 0 bytes: \n\n\n  Finished: T\n" +
         "  Elapsed:  H hrs. M mins. S secs.\n" + kStars53 + "\n";
}

/// A tree of one page to convert and an empty working directory.
struct Case {
  TempDir t;
  Case() {
    write_file(t / "tree/page.htm", "<b>x</b>");
    write_file(t / "work/.keep", "");
  }
  std::string tree() const { return t / "tree"; }
  std::string work(const std::string& name) const { return t / ("work/" + name); }
  RunResult striptag(const std::vector<std::string>& args, RunOptions o = RunOptions()) {
    o.cwd = t / "work";
    return run(STRIPTAG_EXE, args, o);
  }
};

}  // namespace block
}  // namespace e2e

#endif  // TESTS_E2E_ACCOUNTING_SUPPORT_H_
