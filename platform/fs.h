// File-system, volume and environment queries.
#ifndef PLATFORM_FS_H_
#define PLATFORM_FS_H_

#include <cstdint>
#include <string>

namespace platform {

/// True when something exists at `path` (file, directory or other).
bool path_exists(const std::string& path);

/// True when `path` names a directory (a link to one counts).
bool is_directory(const std::string& path);

/// What tells one file or directory from every other, whatever name it is
/// reached by: the device and inode numbers on POSIX, the volume serial
/// number and file index on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity& o) const { return volume == o.volume && index == o.index; }
};

/// The identity of what `path` names (links on the way followed); false
/// when it cannot be had.
bool file_identity(const std::string& path, FileIdentity* id);

/// Creates one directory; true on success.
bool make_directory(const std::string& path);

/// Cuts the file at `path` to `length` bytes; true on success.
bool truncate_file(const std::string& path, std::uint64_t length);

/// The free bytes of the volume that holds `root` (all free blocks, not
/// only those available to the user); false when it cannot be had.
bool disk_free_bytes(const std::string& root, std::uint64_t* bytes);

/// File-system kind of the volume holding `path`: 2 NTFS, 4 FAT32, 1 any
/// other or unknown.
int volume_kind(const std::string& path);

/// The serial number of the volume holding `path`; false when unknown.
bool volume_serial(const std::string& path, std::uint32_t* serial);

/// The value of environment variable `name`; false when it is not set.
bool get_env(const char* name, std::string* value);

/// The computer's name (the host name on POSIX); false when unknown.
bool computer_name(std::string* name);

/// Finds `file_name` (a help file) in the program's directory, the current
/// directory, then the directories of PATH; true with its full path.
bool find_help_file(const std::string& file_name, std::string* full);

}  // namespace platform

#endif  // PLATFORM_FS_H_
