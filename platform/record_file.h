// A file that a run appends its record to (the manifest of digests): only a
// regular file, opened without waiting, and written in whole records.
#ifndef PLATFORM_RECORD_FILE_H_
#define PLATFORM_RECORD_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

/// One record file, open for appending in binary mode (the caller writes
/// the line ends it wants). The destructor closes a file still open.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  /// Opens `path` for appending, creating it when it is missing (mode 0666
  /// less the umask; no missing directory is made). Only a regular file, or
  /// a link to one, is taken: a FIFO, a device, a socket or a directory at
  /// the name is refused without waiting, and a device is never opened for
  /// writing. False when the file cannot be had.
  bool open(const std::string& path);

  bool is_open() const { return handle_ != kClosed; }

  /// Appends the `size` bytes at the end of the file in one write. All or
  /// nothing: when the system takes only a part (a full disk, a file-size
  /// limit), that part is taken back, so that the file still ends with the
  /// last whole record; false then, and after any failure.
  bool append(const void* data, std::size_t size);

  /// Closes the file; false when the close reports a failure (or nothing
  /// was open).
  bool close();

 private:
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;  // a descriptor, or a Windows HANDLE
};

}  // namespace platform

#endif  // PLATFORM_RECORD_FILE_H_
