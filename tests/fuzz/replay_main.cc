// Replays every fuzz target over each file of its seed corpus and its
// regression inputs, calling the target's entry directly, so that the
// normal and the sanitizer builds check them on every test run. A broken
// promise or a sanitizer report ends the process; so does a target whose
// corpus is missing or empty.
//
// Each target's source is compiled here with its libFuzzer entry points
// renamed (see CMakeLists.txt), so that all of them live in one binary.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using InitFn = int (*)(int*, char***);
using OneInputFn = int (*)(const std::uint8_t*, std::size_t);

#define SUITE_FUZZ_TARGET(name)                                                   \
  extern "C" int name##_fuzz_one_input(const std::uint8_t* data, std::size_t size); \
  extern "C" int name##_fuzz_initialize(int* argc, char*** argv) __attribute__((weak));
SUITE_FUZZ_TARGET(html_remover)
SUITE_FUZZ_TARGET(colsift_record)
SUITE_FUZZ_TARGET(repsift_line)
SUITE_FUZZ_TARGET(wildcard)
SUITE_FUZZ_TARGET(options)
SUITE_FUZZ_TARGET(text_tokenizer)
SUITE_FUZZ_TARGET(accounting_file)
SUITE_FUZZ_TARGET(memo_reader)
SUITE_FUZZ_TARGET(encoding_decoder)
#undef SUITE_FUZZ_TARGET

namespace {

struct Target {
  const char* name;
  InitFn init;  // null when the target has no LLVMFuzzerInitialize
  OneInputFn one_input;
};

#define SUITE_FUZZ_ENTRY(name) {#name, name##_fuzz_initialize, name##_fuzz_one_input}
const Target kTargets[] = {
    SUITE_FUZZ_ENTRY(html_remover), SUITE_FUZZ_ENTRY(colsift_record),
    SUITE_FUZZ_ENTRY(repsift_line), SUITE_FUZZ_ENTRY(wildcard),
    SUITE_FUZZ_ENTRY(options),      SUITE_FUZZ_ENTRY(text_tokenizer),
    SUITE_FUZZ_ENTRY(accounting_file), SUITE_FUZZ_ENTRY(memo_reader),
    SUITE_FUZZ_ENTRY(encoding_decoder),
};
#undef SUITE_FUZZ_ENTRY

// The input files of one folder in name order; none when it is missing.
// Names beginning with '.' are left out.
std::vector<fs::path> inputs_of(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool read_file(const fs::path& path, std::vector<std::uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = SUITE_FUZZ_DIR;
  int failures = 0;
  for (const Target& target : kTargets) {
    std::vector<fs::path> files = inputs_of(root / "corpus" / target.name);
    if (files.empty()) {
      std::fprintf(stderr, "%s: no seed corpus in %s\n", target.name,
                   (root / "corpus" / target.name).string().c_str());
      ++failures;
      continue;
    }
    const std::vector<fs::path> found = inputs_of(root / "regressions" / target.name);
    files.insert(files.end(), found.begin(), found.end());

    if (target.init != nullptr) target.init(&argc, &argv);
    for (const fs::path& file : files) {
      std::vector<std::uint8_t> bytes;
      if (!read_file(file, &bytes)) {
        std::fprintf(stderr, "%s: cannot read %s\n", target.name, file.string().c_str());
        ++failures;
        continue;
      }
      // The bytes at their own allocation, so that a read past them shows
      // under the address sanitizer; an empty input still gets a pointer.
      static const std::uint8_t kNoByte = 0;
      const int rc = target.one_input(bytes.empty() ? &kNoByte : bytes.data(), bytes.size());
      if (rc != 0 && rc != -1) {
        std::fprintf(stderr, "%s: %s returned %d\n", target.name, file.string().c_str(), rc);
        ++failures;
      }
    }
    std::fprintf(stderr, "%s: %zu inputs replayed (%zu regressions)\n", target.name,
                 files.size(), found.size());
  }
  return failures == 0 ? 0 : 1;
}
