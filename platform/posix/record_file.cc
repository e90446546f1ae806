// POSIX record files: O_APPEND writes, a short write cut back.
#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

RecordFile::~RecordFile() {
  if (is_open()) close();
}

bool RecordFile::open(const std::string& path) {
  if (is_open() || path.empty()) return false;
  // What stands at the name (through a link) is looked at before it is
  // opened: a device is never opened for writing (that runs its driver),
  // and a FIFO would wait for a reader. The open cannot block nor take a
  // terminal, and what it opened is looked at again in case the name was
  // taken by something else in between.
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
  } else if (errno != ENOENT) {
    return false;
  }
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  return true;
}

bool RecordFile::append(const void* data, std::size_t size) {
  if (!is_open()) return false;
  const int fd = static_cast<int>(handle_);
  ssize_t n;
  do {
    n = ::write(fd, data, size);
  } while (n < 0 && errno == EINTR);
  if (n >= 0 && static_cast<std::size_t>(n) == size) return true;
  if (n > 0) {
    // With O_APPEND the offset is now the end of what this write put
    // there; the part is cut off unless another writer appended since.
    const off_t end = lseek(fd, 0, SEEK_CUR);
    struct stat st;
    if (end >= n && fstat(fd, &st) == 0 && st.st_size == end) {
      if (ftruncate(fd, end - n) != 0) {
        // Nothing more can be done for the file: its last line stays cut.
      }
    }
  }
  return false;
}

bool RecordFile::close() {
  if (!is_open()) return false;
  const int fd = static_cast<int>(handle_);
  handle_ = kClosed;
  return ::close(fd) == 0;
}

}  // namespace platform
