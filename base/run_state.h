// The counters and shared run state of a STRIPTAG run.
#ifndef BASE_RUN_STATE_H_
#define BASE_RUN_STATE_H_

#include <cstdint>
#include <cstdio>
#include <string>

struct RunTotals {
  std::int32_t directories = 0;
  std::int32_t files_done = 0;
  std::uint64_t bytes_done = 0;
  std::int32_t files_counted = 0;
  std::uint64_t bytes_counted = 0;
  std::int32_t longest_path = 0;
  std::int32_t streams_found = 0;
  std::int32_t stream_dirs = 0;
  int counting_pass = 1;
  std::int64_t start_time = 0;   // calendar seconds
  std::int64_t finish_time = 0;
};

extern RunTotals run_totals;

/// File-system kind of the first start path: 2 NTFS, 4 FAT32, 1 other.
extern int volume_kind;

/// The list output the run end writes its summary to: unset until the
/// converter makes it standard output.
extern std::FILE* list_output;

/// The secondary list stream; the start-up defaults make it standard error.
extern std::FILE* secondary_list;

/// Set when a write to an output file failed; the run then ends with
/// WRITE_ERROR instead of NORMAL_EXIT.
extern bool write_failed;

/// Set when reading an input file failed; the run then ends with
/// READ_ERROR instead of NORMAL_EXIT.
extern bool read_failed;

/// The user's memo for this run (empty when none was taken).
extern std::string memo_text;

#endif  // BASE_RUN_STATE_H_
