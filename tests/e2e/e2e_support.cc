/*
 * Runs the programs under test as a user would, and adapts expected text to the target. run builds
 * one shell command line from a prefix, a working directory, environment assignments, an optional
 * runner from SUITE_RUNNER and quoted arguments. Standard input comes from a file and both output
 * streams go to files in a TempDir, which are read back after std::system returns. For a Windows
 * target, host_path_arg, target_path, nl and without_wine_notes translate paths, line ends and
 * stderr between host and program. TempDir removes its tree when destroyed, and NtfsVolume keeps
 * in why_ the reason it could not mount its image.
 */
#include "tests/e2e/e2e_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace e2e {
namespace {

// Single quotes stop all shell expansion. A quote inside the text ends the quoting, adds an
// escaped quote and reopens, so it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// A Windows program takes a leading '/' for an option, so an argument that
// names a host path (absolute, its first directory present on the host, as
// "/tmp/...") reaches it in the form Wine maps to that path; "/?" and other
// options stay as they are.
std::string host_path_arg(const std::string& arg) {
  // For "/tmp/d/a.txt" the first part ends at index 4; "/tmp" is a host directory, so the result
  // is "Z:\tmp\d\a.txt". For "/?" find gives npos, substr takes the whole "/?", which is no
  // directory, so it passes unchanged.
  if (!target_is_windows() || arg.size() < 2 || arg[0] != '/') return arg;
  std::string::size_type end = arg.find('/', 1);
  std::error_code ec;
  if (!fs::is_directory(arg.substr(0, end), ec)) return arg;
  return target_path(arg);
}

// Wine writes notes of its own to the program's standard error, such as
// "wine: Read access denied for device ..., FS volume label and serial are
// not available." when a program asks for a volume's serial. They are not
// the program's output: whole lines beginning with "wine: " are dropped.
std::string without_wine_notes(const std::string& err) {
  std::string out;
  std::string::size_type pos = 0;
  while (pos < err.size()) {
    std::string::size_type end = err.find('\n', pos);
    std::string::size_type next = end == std::string::npos ? err.size() : end + 1;
    bool line_start = pos == 0 || err[pos - 1] == '\n';
    // A "wine: " text with no newline after it at the very end is kept, since it is not a whole
    // line.
    if (!(line_start && err.compare(pos, 6, "wine: ") == 0 && end != std::string::npos)) {
      out.append(err, pos, next - pos);
    }
    pos = next;
  }
  return out;
}

// Removes `name` below `dir_fd` with everything in it, through directory
// descriptors, so that trees deeper than any path the system takes go too.
// Tests may leave directories without rights behind; they get them back.
void remove_tree(int dir_fd, const char* name) {
  struct stat st;
  // AT_SYMLINK_NOFOLLOW makes a link count as a file, so only the link is removed and never its
  // target. A name that is already gone ends the call.
  if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    // Where the rights cannot be given back the opening below fails and
    // the removal of this directory with it; nothing more can be done.
    if (fchmodat(dir_fd, name, 0700, 0) != 0) {
    }
    // O_NOFOLLOW keeps the descent from following a link that has replaced the directory.
    const int fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      std::vector<std::string> names;
      // closedir closes the descriptor fdopendir took, so that call gets a copy and fd stays open
      // for the removals below.
      if (DIR* d = fdopendir(dup(fd))) {
        while (struct dirent* e = readdir(d)) {
          const std::string n = e->d_name;
          if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
      }
      // Names are gathered first and removed only after the listing is closed, so no entry is
      // unlinked while readdir walks the directory.
      for (const std::string& n : names) remove_tree(fd, n.c_str());
      close(fd);
    }
    // Removed only after its contents; if any of them remains, this fails and the directory stays.
    unlinkat(dir_fd, name, AT_REMOVEDIR);
  } else {
    unlinkat(dir_fd, name, 0);
  }
}

}  // namespace

bool programs_sanitized() {
#ifdef SUITE_E2E_SANITIZED
  return true;
#else
  return false;
#endif
}

// When not root, the prefix is empty and the result is true. As root, setpriv must exist and be
// able to drop to uid and gid 65534, checked by running true through it once. Only then is the
// prefix set, ending in a space so a command can follow.
bool unprivileged_prefix(std::string* prefix, std::string* why) {
  prefix->clear();
  if (geteuid() != 0) return true;
  if (shell("command -v setpriv >/dev/null 2>&1") != 0) {
    *why = "the tests run as root, and setpriv, which drops to an unprivileged user, is missing "
           "(Debian package util-linux)";
    return false;
  }
  if (shell("setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null") != 0) {
    *why = "the tests run as root, and setpriv cannot drop to an unprivileged user here";
    return false;
  }
  *prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  return true;
}

int shell(const std::string& script) {
  const int status = std::system(script.c_str());
  // -1 both when system could not run the shell and when the shell did not exit normally, as on a
  // signal.
  if (status == -1 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string quoted(const std::string& text) { return shell_quote(text); }

RunResult run(const std::string& exe, const std::vector<std::string>& args,
              const RunOptions& options) {
  TempDir io;
  const std::string in = io / "stdin", out = io / "stdout", err = io / "stderr";
  write_file(in, options.stdin_text);

  // The prefix goes first so a script like "ulimit -f 1; " covers the whole command line.
  // Environment assignments placed just before the command apply to it alone.
  std::string cmd = options.shell_prefix;
  if (!options.cwd.empty()) cmd += "cd " + shell_quote(options.cwd) + " && ";
  for (const auto& kv : options.env) cmd += kv.first + "=" + shell_quote(kv.second) + " ";
  // The runner is added unquoted, so it may be a command with arguments of its own.
  if (const char* runner = std::getenv("SUITE_RUNNER")) cmd += std::string(runner) + " ";
  cmd += shell_quote(exe);
  for (const auto& a : args) cmd += " " + shell_quote(host_path_arg(a));
  cmd += " <" + shell_quote(in) + " >" + shell_quote(out) + " 2>";
  // With merge_streams, "2>&1" follows ">out", so both streams go to the stdout file. The stderr
  // file is then never created, and r.err reads as empty.
  cmd += options.merge_streams ? "&1" : shell_quote(err);

  RunResult r;
  int status = std::system(cmd.c_str());
  // On a signal or a failed system call, exit_code keeps RunResult's default.
  if (status != -1 && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
  r.out = read_file(out);
  r.err = read_file(err);
  if (target_is_windows()) r.err = without_wine_notes(r.err);
  return r;
}

bool target_is_windows() {
#ifdef SUITE_E2E_TARGET_WINDOWS
  return true;
#else
  return false;
#endif
}

const char* line_end() { return target_is_windows() ? "\r\n" : "\n"; }

// "a\nb" becomes "a\r\nb" for a Windows target. A "\r\n" passed in would become "\r\r\n", so
// expected text is written with bare "\n".
std::string nl(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += line_end();
    else
      out += c;
  }
  return out;
}

std::string target_path(const std::string& host_path) {
  if (!target_is_windows()) return host_path;
  // Only absolute paths get the "Z:" drive; relative ones only have their separators turned.
  std::string out = (!host_path.empty() && host_path[0] == '/') ? "Z:" : "";
  for (char c : host_path) out += c == '/' ? '\\' : c;
  return out;
}

// Like target_path without the drive, plus nl, for whole texts that mention paths.
std::string target_text(const std::string& text) {
  if (!target_is_windows()) return text;
  std::string out = text;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return nl(out);
}

TempDir::TempDir() {
  std::random_device rd;
  // create_directory fails on a name that already exists, so another random name is tried, up to
  // 100 times before abort.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = fs::temp_directory_path() / ("suite-e2e-" + std::to_string(rd()));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
  }
  std::abort();
}

// Runs also when an ASSERT ends a test early.
TempDir::~TempDir() { remove_tree(AT_FDCWD, path_.c_str()); }

// Returns a string, so results combine directly with std::string in the tests.
std::string TempDir::operator/(const std::string& rel) const {
  return (fs::path(path_) / rel).string();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  // Errors are ignored here and show later as a missing or short file.
  fs::create_directories(fs::path(path).parent_path(), ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened reads as an empty string, which run relies on when stderr was
  // merged.
  s << f.rdbuf();
  return s.str();
}

bool have_failing_devices() {
  // An unset SUITE_RUNNER means the programs run natively, where these devices behave as the tests
  // expect.
  return std::getenv("SUITE_RUNNER") == nullptr && file_exists("/dev/full") &&
         file_exists("/proc/self/mem");
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // An error ends the listing quietly. The names are sorted so that tests compare them in a fixed
  // order.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// image_ and root_ are built from dir_, which must therefore be initialized before them. Each
// check that fails leaves its reason in why_ and returns.
NtfsVolume::NtfsVolume() : image_(dir_ / "ntfs.img"), root_(dir_ / "mnt") {
  if (shell("command -v mkntfs >/dev/null 2>&1 && command -v ntfs-3g >/dev/null 2>&1") != 0) {
    why_ = "mkntfs or ntfs-3g is missing (Debian package ntfs-3g)";
    return;
  }
  if (shell("command -v setfattr >/dev/null 2>&1") != 0) {
    why_ = "setfattr is missing (Debian package attr)";
    return;
  }
  if (!file_exists("/dev/fuse")) {
    why_ = "/dev/fuse is missing: no FUSE here to mount an ntfs-3g volume";
    return;
  }
  std::error_code ec;
  fs::create_directory(root_, ec);
  // The image is a 16 MiB file made by truncate and then formatted.
  if (shell("truncate -s 16M " + shell_quote(image_) + " && mkntfs -F -q -f " + shell_quote(image_) +
            " >/dev/null 2>&1") != 0) {
    why_ = "mkntfs could not make an image";
    return;
  }
  if (!mount("")) why_ = "ntfs-3g could not mount an image (FUSE not usable here?)";
}

NtfsVolume::~NtfsVolume() { unmount(); }

bool NtfsVolume::mount(const std::string& options) {
  // options goes straight before the image path, so it must end in a space, as "-o ro " does.
  mounted_ = shell("ntfs-3g " + options + shell_quote(image_) + " " + shell_quote(root_) +
                   " >/dev/null 2>&1") == 0;
  return mounted_;
}

void NtfsVolume::unmount() {
  if (!mounted_) return;
  const std::string root = shell_quote(root_);
  // A lazy unmount as the last resort: the image must not stay mounted.
  if (shell("fusermount3 -u " + root + " 2>/dev/null || fusermount -u " + root +
            " 2>/dev/null || umount " + root + " 2>/dev/null || umount -l " + root) != 0) {
    std::fprintf(stderr, "could not unmount %s\n", root_.c_str());
  }
  // Reset even when every way failed, so a second unmount tries nothing.
  mounted_ = false;
}

bool NtfsVolume::remount_read_only() {
  unmount();
  // The volume stays unmounted when the read-only mount fails.
  if (mount("-o ro ")) return true;
  why_ = "ntfs-3g could not mount the image read-only";
  return false;
}

bool ntfs_required() {
  const char* v = std::getenv("SUITE_REQUIRE_NTFS");
  // Only the exact value "1" makes the volume required.
  return v != nullptr && std::string(v) == "1";
}

std::string created(const std::string& host_path) {
  return nl("\ncreated:  ") + target_path(host_path);
}

std::string fixed_elapsed(const std::string& text) {
  // " 0 hrs. 2 mins. 15 secs." becomes " H hrs. M mins. S secs.", so expected output does not
  // depend on timing.
  static const std::regex elapsed(" [0-9]+ hrs\\. [0-9]+ mins\\. [0-9]+ secs\\.");
  return std::regex_replace(text, elapsed, " H hrs. M mins. S secs.");
}

std::string utf16(const std::string& text, bool big_endian) {
  std::string out;
  // Writes one 16-bit unit, high byte first for big-endian and low byte first otherwise.
  auto unit = [&](unsigned u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += big_endian ? std::string{high, low} : std::string{low, high};
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte alone decides the length. The input must be well-formed UTF-8, since the
    // following bytes are read without checks.
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Keeps the lead byte's payload bits: 0x7F >> n gives the mask 0x1F for two bytes, 0x0F for
    // three and 0x07 for four.
    unsigned value = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k)
      value = (value << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(n);
    if (value < 0x10000) {
      unit(value);
    } else {
      // A value above 0xFFFF becomes a pair: 0x10000 gives 0xD800 and then 0xDC00.
      unit(0xD800 + ((value - 0x10000) >> 10));
      unit(0xDC00 + ((value - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace e2e
