#include "platform/posix/ntfs_volume.h"

#include <sys/statfs.h>
#include <sys/xattr.h>

namespace platform {
namespace {

// File-system magic numbers as statfs reports them (linux/magic.h).
constexpr unsigned long kNtfs3Magic = 0x7366746eUL;   // "ntfs" (ntfs3 driver)
constexpr unsigned long kNtfsMagic = 0x5346544eUL;    // old ntfs driver
constexpr unsigned long kFuseMagic = 0x65735546UL;    // fuse and fuseblk
constexpr unsigned long kMsdosMagic = 0x4d44UL;       // vfat and msdos

// ntfs-3g alone, among FUSE file systems, answers this attribute.
constexpr const char* kNtfs3gProbe = "system.ntfs_attrib";

unsigned long magic_of(const struct statfs& fs) {
  return static_cast<unsigned long>(fs.f_type) & 0xffffffffUL;
}

NtfsDriver driver_by_magic(unsigned long magic, bool answers_probe) {
  if (magic == kNtfs3Magic || magic == kNtfsMagic) return NtfsDriver::kKernel;
  if (magic == kFuseMagic && answers_probe) return NtfsDriver::kNtfs3g;
  return NtfsDriver::kNone;
}

}  // namespace

NtfsDriver ntfs_driver_of_fd(int fd) {
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return NtfsDriver::kNone;
  const unsigned long magic = magic_of(fs);
  return driver_by_magic(magic, magic == kFuseMagic && fgetxattr(fd, kNtfs3gProbe, nullptr, 0) >= 0);
}

NtfsDriver ntfs_driver_of_path(const char* path) {
  struct statfs fs;
  if (statfs(path, &fs) != 0) return NtfsDriver::kNone;
  const unsigned long magic = magic_of(fs);
  return driver_by_magic(magic, magic == kFuseMagic && getxattr(path, kNtfs3gProbe, nullptr, 0) >= 0);
}

bool is_fat_volume(const char* path) {
  struct statfs fs;
  return statfs(path, &fs) == 0 && magic_of(fs) == kMsdosMagic;
}

}  // namespace platform
