// File times in calendar parts, for the time fields of the stream records.
#ifndef BASE_FILE_TIMES_H_
#define BASE_FILE_TIMES_H_

#include <cstdint>
#include <string>

#include "platform/file_times.h"

/// One file time in calendar parts. The default is the zero time, shown
/// as 00/00/1980 00:00.
struct TimeParts {
  std::int32_t month = 0;  ///< 1 to 12, or 0 for the zero time
  std::int32_t day = 0;    ///< 1 to 31, or 0 for the zero time
  std::int32_t year = 1980;
  std::int32_t hour = 0;
  std::int32_t minute = 0;
  std::int32_t second = 0;
  std::int32_t millisecond = 0;
};

/// The times of one file, directory or stream.
struct FileTimes {
  TimeParts write;
  TimeParts access;
  TimeParts creation;
  std::uint64_t raw_creation = 0;  ///< 100 ns units since 1601-01-01 UTC
  std::uint64_t raw_access = 0;
  std::uint64_t raw_write = 0;
};

/// Reads the three times of the object `name` and splits them into
/// `*record`, in UTC when `gmt` is set, else in local time. Returns 0 on
/// success, 1 when the object cannot be reached; the record is then left
/// as it was.
int get_file_times(const std::string& name, FileTimes* record, bool gmt);

/// Stores the raw times in `*record` and splits each into calendar parts.
/// A stored 0 is the zero time (month 0, day 0, year 1980, 00:00:00) in
/// every zone; so is a time that falls in the year 1601 after conversion,
/// and a time that cannot be converted (millisecond kept only for the
/// former). Returns 1 only when none of the three could be converted.
int split_file_times(const platform::RawFileTimes& raw, FileTimes* record, bool gmt);

#endif  // BASE_FILE_TIMES_H_
