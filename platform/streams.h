// The named data streams that NTFS keeps beside the main data of a
// directory, listed without reading their contents.
#ifndef PLATFORM_STREAMS_H_
#define PLATFORM_STREAMS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

/// One named stream as the volume reports it.
struct StreamEntry {
  std::uint32_t attributes = 0;   ///< stream attributes from its header
  std::uint64_t size = 0;         ///< bytes of data in the stream
  std::uint32_t name_length = 0;  ///< length of the name in bytes, as reported
  /// ":NAME:$DATA", in the program's byte encoding (UTF-8 on Windows;
  /// POSIX: the bytes the volume gives, UTF-8 from ntfs-3g); whole,
  /// whatever its length.
  std::string name;
};

/// How a listing of the streams of one directory ended.
enum class StreamListing {
  kComplete,     ///< every named stream is listed (perhaps none)
  kNotOpened,    ///< the directory could not be opened; nothing is listed
  kHeaderFailed, ///< reading the next stream's header (size) failed
  kNameFailed,   ///< reading the next stream's name failed
};

/// Lists the named streams of the directory `dir` (no trailing separator)
/// into `*streams`, in the order the volume gives them; unnamed streams
/// (data, security) are left out. After a failure the streams listed
/// before it stay in `*streams`. Windows: a backup read of the directory
/// opened with backup semantics, seeking over every stream's data. POSIX:
/// on an ntfs-3g volume, the directory's "user." extended attributes (its
/// named streams, through ntfs-3g's default streams interface); any other
/// volume, the kernel's ntfs3 driver included, has none to list.
StreamListing list_directory_streams(const std::string& dir, std::vector<StreamEntry>* streams);

/// The outcome of enabling the backup and restore privileges.
enum class PrivilegeStep {
  kDone,                 ///< enabled, or asked for (the rights decide later)
  kTokenOpenFailed,      ///< the process token could not be opened
  kBackupLookupFailed,   ///< SeBackupPrivilege could not be looked up
  kRestoreLookupFailed,  ///< SeRestorePrivilege could not be looked up
};

/// Asks the system to enable SeBackupPrivilege and SeRestorePrivilege for
/// the process (Windows). Nothing needs privileges on POSIX: kDone.
PrivilegeStep enable_backup_privileges();

/// The path whose times stand for the stream `cut_name` (":NAME") of the
/// directory `dir`: the stream itself on Windows ("dir:NAME"); the
/// directory on POSIX, where a stream has no times of its own.
std::string stream_time_path(const std::string& dir, const std::string& cut_name);

}  // namespace platform

#endif  // PLATFORM_STREAMS_H_
