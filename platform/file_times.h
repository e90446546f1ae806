// The times a file system keeps for a file or directory, and their
// calendar parts in UTC or local time.
#ifndef PLATFORM_FILE_TIMES_H_
#define PLATFORM_FILE_TIMES_H_

#include <cstdint>
#include <string>

namespace platform {

/// File times in 100 ns units since 1 January 1601 UTC; 0 stands for a
/// time the file system does not record.
struct RawFileTimes {
  std::uint64_t creation = 0;
  std::uint64_t access = 0;
  std::uint64_t write = 0;
};

/// Reads the creation, last-access and last-write times of the file or
/// directory `path` (a trailing separator is allowed) without reading its
/// data or changing its access time. POSIX: write = modification time,
/// access = access time, creation = the birth time where the file system
/// records it (statx, or the creation time an ntfs-3g volume keeps),
/// else 0; never the status-change time. False when the object cannot be
/// reached.
bool read_file_times(const std::string& path, RawFileTimes* times);

/// One point of time in calendar parts.
struct CalendarParts {
  int year = 0;
  int month = 0;  ///< 1 to 12
  int day = 0;    ///< 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

/// Breaks the file time `time` into calendar parts: in UTC, or with
/// `local` in the local time of the process's zone (POSIX: TZ when it is
/// set, else the system's; Windows: the system's zone). False when the time
/// cannot be converted (beyond the range of the system's conversion).
bool file_time_parts(std::uint64_t time, bool local, CalendarParts* parts);

}  // namespace platform

#endif  // PLATFORM_FILE_TIMES_H_
