// Fuzz target: STRIPTAG's option parser.
//
// Input: the command-line arguments after the program name, separated by
// NUL bytes (two NULs in a row give an empty argument). Every input starts
// from the settings of a fresh run; the run end and the library's fatal
// exit throw (tests/base_test_hooks.cc) and are caught here.
//
// The harness runs with standard input at its end and standard output on
// the null device, in a scratch directory of its own (see
// LLVMFuzzerInitialize). Some inputs are passed over (see accepted()).
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/run_state.h"
#include "base/settings.h"
#include "platform/path.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/test_hooks.h"

namespace {

std::string scratch_dir;

void remove_scratch_dir() {
  if (!scratch_dir.empty()) rmdir(scratch_dir.c_str());
}

// Whether the parser can take these arguments without leaving the
// process or writing outside the scratch directory. Passed over:
// - help requests ('?' anywhere, a first argument "-?" or "/?") and the
//   notice ('@'): the help screens wait for Return and exit the process;
// - -1, -C, -g and -l without their value, and -x without a pattern or
//   with one beginning with '-': they show the paged option list, whose
//   prompt ends the process at the end of input;
// - any '/': a file name with a directory could point outside the scratch
//   directory once the run log (-1, the INI file) writes its files;
// - --sour= with a name: a file that cannot be opened ends the process.
// The tests are coarse: each rejects a few inputs that would be harmless.
bool accepted(const std::vector<std::string>& args) {
  if (args.empty()) return false;  // no argument: the program's usage
  for (std::size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    if (arg.find_first_of("?@/") != std::string::npos) return false;
    if (arg.find("x-") != std::string::npos) return false;
    // "--sour" and "--SOUR" take everything after the first '=' as the name.
    const std::size_t sour = arg.find("sour") != std::string::npos ? arg.find("sour") : arg.find("SOUR");
    if (sour != std::string::npos && arg.find('=', sour) != std::string::npos) return false;
    if (arg.empty()) continue;
    // A letter at the end of its argument takes the next one as its value
    // (not one beginning with '-') or as its list (up to the next option).
    const bool has_next = k + 1 < args.size();
    const char next = has_next ? args[k + 1][0] : '\0';
    const char last = arg.back();
    if ((last == '1' || last == 'C' || last == 'g' || last == 'l') &&
        (!has_next || next == '-'))
      return false;
    if (last == 'x' && (!has_next || platform::is_option_char(next))) return false;
  }
  return true;
}

void reset_run() {
  OptionValues& v = option_values;
  // The memo may go to the accounting file: one stream, closed once.
  if (v.memo_file == v.acct_file) v.memo_file = nullptr;
  for (std::FILE* file : {v.acct_file, v.memo_file, v.source_file}) {
    if (file != nullptr) std::fclose(file);
  }
  settings = Settings{};
  option_values = OptionValues{};
  run_totals = RunTotals{};
  apply_startup_defaults();
}

// What a parse that returns leaves behind, as settings.h and options.h
// describe it.
void check_result(int first, int argc) {
  const OptionValues& v = option_values;
  fuzz::check(first >= 1 && first <= argc, "plain-argument count out of range");
  fuzz::check(!v.file_spec_list.empty(), "no file type after reconciliation");
  for (std::size_t i = 0; i < v.file_spec_list.size(); ++i) {
    for (std::size_t j = i + 1; j < v.file_spec_list.size(); ++j)
      fuzz::check(v.file_spec_list[i] != v.file_spec_list[j], "file type listed twice");
  }
  for (std::size_t i = 0; i < v.path_list.size(); ++i) {
    const std::string& path = v.path_list[i];
    fuzz::check(!path.empty(), "empty start path");
    fuzz::check(path.size() == 1 || path.back() != platform::kPathSep,
                "start path with a trailing separator");
    for (std::size_t j = i + 1; j < v.path_list.size(); ++j)
      fuzz::check(!platform::same_path(path, v.path_list[j]), "start path listed twice");
  }
  if (settings.case_sensitive == 0) {
    for (const std::string& pattern : v.exclude_list) {
      for (char c : pattern) fuzz::check(c < 'a' || c > 'z', "exclusion not upper-cased");
    }
  }
  fuzz::check(v.comment_text.size() <= kMaxCommentLen, "comment longer than the limit");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  // Prompts meet the end of input at once; messages go nowhere, and the
  // pauses after them (taken only when standard output is a terminal) are
  // skipped.
  if (std::freopen("/dev/null", "rb", stdin) == nullptr ||
      std::freopen("/dev/null", "wb", stdout) == nullptr) {
    std::perror("/dev/null");
    std::abort();
  }
  // Relative names land in a fresh directory, removed again at exit.
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                      "/options_fuzz.XXXXXX";
  if (mkdtemp(&templ[0]) == nullptr || chdir(templ.c_str()) != 0) {
    std::perror("scratch directory");
    std::abort();
  }
  scratch_dir = templ;
  std::atexit(remove_scratch_dir);
  // The environment switches of a run (accounting file, reset, silence)
  // stay off, so that an input means the same on every machine.
  unsetenv("ACCT");
  unsetenv("RESET");
  unsetenv("SILENT");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args =
      fuzz::split_items(std::string(reinterpret_cast<const char*>(data), size), '\0');
  if (!accepted(args)) return 0;

  args.insert(args.begin(), "STRIPTAG");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());

  reset_run();
  try {
    const int first = parse_options(argc, argv.data(), settings);
    check_result(first, argc);
  } catch (const RunEnded&) {
    // An illegal or incomplete option: the run ends, as it may.
  } catch (const FatalExit&) {
  }
  return 0;
}
