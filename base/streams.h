// Alternate data streams of directories: enabling the backup privileges,
// listing the named streams of one directory and writing their records.
#ifndef BASE_STREAMS_H_
#define BASE_STREAMS_H_

#include <string>
#include <vector>

#include "platform/streams.h"

using StreamEntry = platform::StreamEntry;

/// The streams of the directory listed last; every listing refills it
/// from its first entry and grows it as needed.
extern std::vector<StreamEntry> stream_table;

/// Enables the backup and restore privileges. When the system refuses a
/// step it is named on standard output with the advice to rerun, and the
/// run ends with READ_ERROR: no directory's streams could be read.
void enable_backup_privileges();

/// Lists the named streams of the directory `path` (no trailing separator)
/// into `table` and returns how many it holds: 0 when the directory cannot
/// be opened or carries none. A listing that breaks off is named on
/// standard output and marks the run READ_ERROR; the streams found before
/// it are kept, and a stream whose name could not be read is kept with an
/// empty name and size 0.
int list_streams(const std::string& path, std::vector<StreamEntry>& table);

/// The part of list_streams that follows the platform's listing: names a
/// failure and completes `table` as described there; returns the count.
int take_stream_listing(platform::StreamListing outcome, std::vector<StreamEntry>& table);

/// The part of enable_backup_privileges that follows the system's answer.
void check_privilege_step(platform::PrivilegeStep step);

/// Writes one record for each of the first `count` entries of `table` to
/// standard output, for the directory `path`, and counts each in
/// files_done and its size in bytes_done.
void report_streams(int count, const std::string& path, const std::vector<StreamEntry>& table);

#endif  // BASE_STREAMS_H_
