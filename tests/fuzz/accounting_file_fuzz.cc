// Fuzz target: opening an existing accounting file.
//
// Input: the file's contents before the run, any bytes. They are written
// to a file in a scratch directory of the harness's own, which is opened
// as the accounting file and closed again; then the file must be
// - refused and left byte for byte as it was, exactly when it is no log: a
//   byte 0 stands before its last byte that is neither 0 nor 26 (Ctrl-Z),
//   or it holds a 0 and no such byte at all, or it holds a 0 and is under
//   10 bytes (too short to be cut);
// - otherwise its contents less the run of 0 and 26 bytes that ends them
//   (for 10 bytes or more; a shorter file keeps them), byte for byte, then
//   the star line that starts a block: never shorter, nothing inside cut.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/run_log.h"
#include "platform/path.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

std::string scratch_dir;
std::string log_path;

void remove_scratch_dir() {
  if (scratch_dir.empty()) return;
  unlink(log_path.c_str());
  rmdir(scratch_dir.c_str());
}

bool is_mark(char c) { return c == 0 || c == 0x1A; }

std::string read_all(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  fuzz::check(f != nullptr, "the accounting file is gone");
  char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, got);
  std::fclose(f);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  (void)argc;
  (void)argv;
  // The messages about a file refused go nowhere.
  if (std::freopen("/dev/null", "wb", stdout) == nullptr) {
    std::perror("/dev/null");
    std::abort();
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                      "/accounting_file_fuzz.XXXXXX";
  if (mkdtemp(&templ[0]) == nullptr) {
    std::perror("scratch directory");
    std::abort();
  }
  scratch_dir = templ;
  log_path = scratch_dir + platform::kPathSep + "run.log";
  std::atexit(remove_scratch_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string before(reinterpret_cast<const char*>(data), size);
  std::FILE* f = std::fopen(log_path.c_str(), "wb");
  fuzz::check(f != nullptr, "cannot write the file to open");
  fuzz::check(std::fwrite(before.data(), 1, size, f) == size && std::fclose(f) == 0,
              "cannot write the file to open");

  // What the file is, found byte by byte.
  std::size_t text_end = 0;  // past the last byte that is no mark
  for (std::size_t i = 0; i < size; ++i) {
    if (!is_mark(before[i])) text_end = i + 1;
  }
  bool zero_in_text = false, zero_after = false;
  for (std::size_t i = 0; i < size; ++i) {
    if (before[i] == '\0') (i < text_end ? zero_in_text : zero_after) = true;
  }
  const bool no_log = zero_in_text || (zero_after && (text_end == 0 || size < 10));

  std::FILE* acct = open_accounting(log_path);
  if (acct != nullptr) std::fclose(acct);
  const std::string after = read_all(log_path);
  if (no_log) {
    fuzz::check(acct == nullptr, "a file with a zero in its text was taken as a log");
    fuzz::check(after == before, "a file refused was changed");
  } else {
    fuzz::check(acct != nullptr, "a log was refused");
    const std::string kept = size >= 10 ? before.substr(0, text_end) : before;
    const std::string star_line = "\n" + std::string(40, '*') + "\n";
    fuzz::check(after.size() >= kept.size(), "the file is shorter than its text");
    fuzz::check(after.compare(0, kept.size(), kept) == 0, "the text before the end was changed");
    fuzz::check(after.compare(kept.size(), std::string::npos, star_line) == 0,
                "the block does not follow the text");
  }
  unlink(log_path.c_str());
  return 0;
}
