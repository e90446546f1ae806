// Which driver, if any, serves an NTFS volume on Linux.
#ifndef PLATFORM_POSIX_NTFS_VOLUME_H_
#define PLATFORM_POSIX_NTFS_VOLUME_H_

namespace platform {

enum class NtfsDriver {
  kNone,    ///< not NTFS (or cannot be told)
  kKernel,  ///< the kernel's ntfs3 or old ntfs driver
  kNtfs3g,  ///< ntfs-3g through FUSE
};

/// The driver of the volume that holds the open file or directory `fd`.
NtfsDriver ntfs_driver_of_fd(int fd);

/// The driver of the volume that holds `path`.
NtfsDriver ntfs_driver_of_path(const char* path);

/// True when the volume holding `path` is FAT32 as vfat or msdos serve it.
bool is_fat_volume(const char* path);

}  // namespace platform

#endif  // PLATFORM_POSIX_NTFS_VOLUME_H_
