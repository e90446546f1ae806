// Running the built programs as a user would, for the end-to-end tests.
#ifndef TESTS_E2E_E2E_SUPPORT_H_
#define TESTS_E2E_E2E_SUPPORT_H_

#include <string>
#include <utility>
#include <vector>

namespace e2e {

struct RunResult {
  int exit_code = -1;
  std::string out;  // standard output, exact bytes
  std::string err;  // standard error, exact bytes
};

struct RunOptions {
  std::string cwd;                 // working directory; empty: the test's
  std::string stdin_text;          // fed to standard input (then its end)
  std::vector<std::pair<std::string, std::string>> env;  // added variables
  std::string shell_prefix;        // shell commands run first ("ulimit ...;")
  bool merge_streams = false;      // standard error into standard output
                                   // (2>&1), in the order written; err empty
};

/// Runs `exe` with `args` through the shell (every argument quoted), with
/// the runner prefix of the environment variable SUITE_RUNNER in front
/// when it is set (an emulator for a cross build). For Windows programs an
/// argument that is an absolute host path is passed as target_path() of it.
RunResult run(const std::string& exe, const std::vector<std::string>& args,
              const RunOptions& options = RunOptions());

/// True when the programs under test are Windows programs (the cross build,
/// whose end-to-end tests run them through SUITE_RUNNER under Wine).
bool target_is_windows();

/// The line end the programs write in text mode: "\r\n" for Windows
/// programs, "\n" otherwise.
const char* line_end();

/// `text` with every "\n" turned into line_end(): expected text-mode output.
std::string nl(const std::string& text);

/// The line STRIPTAG writes for a copy it made; `host_path` as on the host.
std::string created(const std::string& host_path);

/// `text` with the elapsed figures of a summary (" N hrs. N mins. N secs.")
/// replaced by " H hrs. M mins. S secs.": a run may cross a second boundary.
std::string fixed_elapsed(const std::string& text);

/// A host path as the program under test names it: for Windows programs
/// the drive Wine maps to the host's root ("Z:") in front and '\' for '/';
/// unchanged otherwise.
std::string target_path(const std::string& host_path);

/// `text` with '/' turned into the target's separator and "\n" into its
/// line end: expected output that holds paths.
std::string target_text(const std::string& text);

/// True where the system has device files that fail every read
/// (/proc/self/mem at offset 0) or write (/dev/full) and the programs run
/// natively, not through SUITE_RUNNER.
bool have_failing_devices();

/// True when the programs under test were built with AddressSanitizer,
/// which reserves more address space than a memory limit leaves.
bool programs_sanitized();

/// A shell prefix that runs the program as an unprivileged user, so that
/// permissions hold for it: empty when the tests do not run as root;
/// setpriv to the user "nobody" when they do. False (with the reason in
/// `*why`) when root cannot drop its privileges here.
bool unprivileged_prefix(std::string* prefix, std::string* why);

/// Runs `script` with /bin/sh; returns its exit status (-1 when it did not
/// exit normally).
int shell(const std::string& script);

/// `text` quoted for the shell.
std::string quoted(const std::string& text);

/// A fresh temporary directory, removed with everything in it by the
/// destructor (at any depth, whatever the rights left on it).
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// path() + separator + rel
  std::string operator/(const std::string& rel) const;

 private:
  std::string path_;
};

/// A fresh NTFS volume: an image made with mkntfs in a temporary directory
/// and mounted with ntfs-3g (FUSE). The destructor unmounts it and removes
/// the image, also after a failed test.
class NtfsVolume {
 public:
  NtfsVolume();
  ~NtfsVolume();
  NtfsVolume(const NtfsVolume&) = delete;
  NtfsVolume& operator=(const NtfsVolume&) = delete;
  /// False when the volume could not be made or mounted; why() says why.
  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  /// The mount point (the volume's root directory), without a separator.
  const std::string& root() const { return root_; }
  /// Mounts the volume again, read-only, as evidence is mounted: nothing,
  /// a directory listing included, changes its times any more.
  bool remount_read_only();

 private:
  bool mount(const std::string& options);
  void unmount();
  TempDir dir_;
  std::string image_;
  std::string root_;
  std::string why_;
  bool mounted_ = false;
};

/// True when the NTFS tests must run rather than skip: the environment
/// variable SUITE_REQUIRE_NTFS is 1 (set by CI, where FUSE must work).
bool ntfs_required();

/// The UTF-8 `text` in UTF-16, little-endian or (`big_endian`) big-endian,
/// without a byte-order mark: what a Windows program saves as Unicode.
std::string utf16(const std::string& text, bool big_endian = false);

/// Writes `bytes` to `path`, creating missing parent directories.
void write_file(const std::string& path, const std::string& bytes);
/// The whole file; empty when it cannot be read.
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
/// The names in `dir`, sorted; "." and ".." left out.
std::vector<std::string> list_dir(const std::string& dir);

}  // namespace e2e

#endif  // TESTS_E2E_E2E_SUPPORT_H_
