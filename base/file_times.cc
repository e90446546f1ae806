#include "base/file_times.h"

namespace {

// Splits one time; false when it cannot be converted, and then the parts
// are the zero time rather than whatever a failed conversion left.
bool split_one(std::uint64_t raw, bool gmt, TimeParts* out) {
  *out = TimeParts();
  // The zero file time is no moment: converted to a zone west of UTC it
  // would fall in 1600 and escape the 1601 rule below.
  if (raw == 0) return true;
  platform::CalendarParts p;
  if (!platform::file_time_parts(raw, !gmt, &p)) return false;
  *out = TimeParts{p.month, p.day, p.year, p.hour, p.minute, p.second, p.millisecond};
  if (p.hour > 24 || p.year == 1601) {
    out->hour = 0;
    out->minute = 0;
    out->second = 0;
  }
  if (p.year == 1601) {
    out->month = 0;
    out->day = 0;
    out->year = 1980;
  }
  return true;
}

}  // namespace

int split_file_times(const platform::RawFileTimes& raw, FileTimes* record, bool gmt) {
  record->raw_creation = raw.creation;
  record->raw_access = raw.access;
  record->raw_write = raw.write;
  const bool access_ok = split_one(raw.access, gmt, &record->access);
  const bool creation_ok = split_one(raw.creation, gmt, &record->creation);
  const bool write_ok = split_one(raw.write, gmt, &record->write);
  return (access_ok || creation_ok || write_ok) ? 0 : 1;
}

int get_file_times(const std::string& name, FileTimes* record, bool gmt) {
  platform::RawFileTimes raw;
  if (!platform::read_file_times(name, &raw)) return 1;
  return split_file_times(raw, record, gmt);
}
