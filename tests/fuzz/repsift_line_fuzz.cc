// Fuzz target: repsift's list of requested strings and the rewriting of
// report lines, in the order the program runs them.
//
// Input: byte 0 holds switches (bit 0: the settings part is a strings
// file, else command-line items one per line; bit 1: every item on a line
// of its own). The settings part runs to the first NUL byte; the report
// follows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "repsift/report.h"
#include "sift/sift_io.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Parts parts = fuzz::split_parts(data, size);
  const bool strings_file = (parts.flags & 1) != 0;
  const bool all_mode = (parts.flags & 2) != 0;

  std::vector<std::string> requests;
  if (strings_file) {
    std::FILE* file = fuzz::open_memory(parts.head);
    fuzz::check(read_strings_file(file, &requests), "memory strings file unreadable");
    std::fclose(file);
    for (const std::string& request : requests) {
      fuzz::check(request.size() <= kStringLineLimit, "string longer than a piece");
      fuzz::check(request.find('\n') == std::string::npos, "line feed inside a string");
    }
  } else {
    requests = requests_from_args(fuzz::split_items(parts.head, '\n'));
  }
  fuzz::check(requests.size() <= kMaxRequests, "more strings than the limit");

  std::FILE* report = fuzz::open_memory(parts.body);
  LineReader reader(report);
  std::string line;
  std::string out;
  LineReader::Status status;
  while ((status = reader.next(&line)) == LineReader::kLine) {
    if (line.size() < kMinLineLength) continue;
    out.clear();
    sift_line(requests, all_mode, line, &out);
    // A line is either kept as it is or replaced by items and a line end.
    fuzz::check(out == line || (!out.empty() && out.back() == '\n'),
                "rewritten line without its line end");
  }
  fuzz::check(status == LineReader::kEnd, "memory report unreadable");
  std::fclose(report);
  return 0;
}
