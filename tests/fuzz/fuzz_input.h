// Helpers the fuzz targets share: cutting one fuzz input into its parts,
// reading a part as a file, and stopping on a broken promise.
#ifndef TESTS_FUZZ_FUZZ_INPUT_H_
#define TESTS_FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

/// An input cut into a switch byte, a settings part and a data part.
struct Parts {
  unsigned flags = 0;  ///< the first byte; 0 for an empty input
  std::string head;    ///< from the second byte up to the first NUL byte
  std::string body;    ///< everything after that NUL (empty when none)
};

/// Cuts `data` as Parts describes.
inline Parts split_parts(const std::uint8_t* data, std::size_t size) {
  Parts parts;
  if (size == 0) return parts;
  parts.flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nul = rest.find('\0');
  parts.head = rest.substr(0, nul);
  if (nul != std::string::npos) parts.body = rest.substr(nul + 1);
  return parts;
}

/// The items of `text` between the separators `sep`; an empty text gives
/// no item, two separators in a row an empty one.
inline std::vector<std::string> split_items(const std::string& text, char sep) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(sep, start);
    items.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return items;
}

/// A read-only stream over `bytes`, which must outlive it; stops the run
/// when the C library cannot make one.
inline std::FILE* open_memory(std::string& bytes) {
  std::FILE* file = fmemopen(&bytes[0], bytes.size(), "r");
  if (file == nullptr) {
    std::perror("fmemopen");
    std::abort();
  }
  return file;
}

/// Stops the run with `what` on the error stream when `ok` is false, so
/// that the fuzzer keeps the input as a finding.
inline void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

}  // namespace fuzz

#endif  // TESTS_FUZZ_FUZZ_INPUT_H_
