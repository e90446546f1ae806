// POSIX file times: statx, with the creation time that an ntfs-3g volume
// keeps where the kernel reports no birth time.
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <limits>
#include <string>

#include "platform/posix/path_at.h"

namespace platform {
namespace {

constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600LL;
constexpr std::int64_t kUnitsPerSecond = 10000000LL;  // 100 ns units

// A time before 1601 (or beyond the 64-bit range) has no file time: 0.
std::uint64_t to_file_time(std::int64_t sec, std::uint32_t nsec) {
  if (sec < -kSecondsFrom1601To1970) return 0;
  const std::uint64_t since_1601 = static_cast<std::uint64_t>(sec + kSecondsFrom1601To1970);
  if (since_1601 > (std::numeric_limits<std::uint64_t>::max() / kUnitsPerSecond) - 1) return 0;
  return since_1601 * kUnitsPerSecond + nsec / 100;
}

// The creation time ntfs-3g keeps for every file and directory, as an NTFS
// file time in big-endian byte order; 0 elsewhere.
std::uint64_t ntfs3g_creation_time(const PathAt& at) {
  const int fd = openat(at.dir, at.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return 0;
  unsigned char bytes[8];
  const ssize_t got = fgetxattr(fd, "system.ntfs_crtime_be", bytes, sizeof(bytes));
  close(fd);
  if (got != static_cast<ssize_t>(sizeof(bytes))) return 0;
  std::uint64_t time = 0;
  for (unsigned char b : bytes) time = (time << 8) | b;
  return time;
}

}  // namespace

bool read_file_times(const std::string& path, RawFileTimes* times) {
  PathAt at;
  if (!resolve_path(path.empty() ? std::string(".") : path, &at)) return false;
  struct statx stx;
  if (statx(at.dir, at.name.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
            &stx) != 0) {
    return false;
  }
  RawFileTimes t;
  t.write = to_file_time(stx.stx_mtime.tv_sec, stx.stx_mtime.tv_nsec);
  t.access = to_file_time(stx.stx_atime.tv_sec, stx.stx_atime.tv_nsec);
  if (stx.stx_mask & STATX_BTIME) {
    t.creation = to_file_time(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
  } else if (S_ISDIR(stx.stx_mode) || S_ISREG(stx.stx_mode)) {
    // Only directories and files are opened: opening a device may act.
    t.creation = ntfs3g_creation_time(at);
  }
  *times = t;
  return true;
}

bool file_time_parts(std::uint64_t time, bool local, CalendarParts* parts) {
  // The range the Windows conversion takes, so that both builds agree.
  if (time > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
  const std::uint64_t seconds = time / kUnitsPerSecond;
  const std::int64_t unix_seconds = static_cast<std::int64_t>(seconds) - kSecondsFrom1601To1970;
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  if (static_cast<std::int64_t>(t) != unix_seconds) return false;  // beyond this time_t
  struct tm tm_parts;
  if (local) {
    tzset();  // TZ may have changed since the last conversion
    if (localtime_r(&t, &tm_parts) == nullptr) return false;
  } else if (gmtime_r(&t, &tm_parts) == nullptr) {
    return false;
  }
  parts->year = tm_parts.tm_year + 1900;
  parts->month = tm_parts.tm_mon + 1;
  parts->day = tm_parts.tm_mday;
  parts->hour = tm_parts.tm_hour;
  parts->minute = tm_parts.tm_min;
  parts->second = tm_parts.tm_sec;
  parts->millisecond = static_cast<int>((time % kUnitsPerSecond) / 10000);
  return true;
}

}  // namespace platform
