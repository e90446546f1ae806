#include "striptag/pipeline/write_behind.h"

#include "platform/console.h"
#include "platform/file_io.h"

// The writer never takes the interrupt: the handler runs on the thread
// that reads its flag.
WriteBehind::WriteBehind() {
  const platform::InterruptsHeldBack held;
  thread_ = std::thread([this] { run(); });
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::start(std::FILE* file, bool empty_first, platform::Sha256* digest) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    file_ = file;
    digest_ = digest;
    data_ = nullptr;
    failed_ = false;
    empty_ = empty_first;
    write_out_ = empty_first;
    written_ = 0;
    out_from_ = 0;
  }
  if (empty_first) changed_.notify_all();
}

void WriteBehind::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || data_ != nullptr || empty_; });
    if (!empty_ && data_ == nullptr) return;  // quit, nothing pending
    // One job at a time, outside the lock: the emptying first, then the
    // block (not written after a failure: nothing more goes to the file).
    const bool emptying = empty_;
    std::FILE* file = file_;
    platform::Sha256* digest = digest_;
    const unsigned char* data = data_;
    const std::size_t size = size_;
    const bool skip = failed_;
    lock.unlock();
    bool ok = true;
    if (emptying) {
      ok = platform::empty_output(file);
    } else if (!skip) {
      ok = std::fwrite(data, 1, size, file) == size;
      if (ok) note_written(file, size);
      if (ok && digest != nullptr) digest->update(data, size);
    }
    lock.lock();
    if (!ok) failed_ = true;
    if (emptying)
      empty_ = false;
    else
      data_ = nullptr;
    // (Woken outside the lock, the caller need not wait for it.)
    lock.unlock();
    changed_.notify_all();
    lock.lock();
  }
}

// The file was emptied here: the system writes it out when it is closed,
// and the close waits for that; the write-out is started a few megabytes
// at a time instead, whole 64 KiB pieces (a piece still being filled is
// left for later).
void WriteBehind::note_written(std::FILE* file, std::size_t size) {
  constexpr std::uint64_t kStep = 4u << 20;
  constexpr std::uint64_t kPiece = 64u << 10;
  written_ += size;
  if (!write_out_ || written_ - out_from_ < kStep) return;
  const std::uint64_t to = written_ / kPiece * kPiece;
  platform::start_write_out(file, out_from_, to - out_from_);
  out_from_ = to;
}

bool WriteBehind::put(const unsigned char* data, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  // (A file still being emptied takes the block: it is written after.)
  changed_.wait(lock, [this] { return data_ == nullptr; });
  if (failed_) return false;
  if (size == 0) return true;
  data_ = data;
  size_ = size;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool WriteBehind::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return data_ == nullptr && !empty_; });
  file_ = nullptr;
  return !failed_;
}
