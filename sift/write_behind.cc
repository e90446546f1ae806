#include "sift/write_behind.h"

#include <utility>

#include "platform/console.h"
#include "platform/file_io.h"

namespace {

// The WriteBehind whose thread runs (one output at a time); only the
// program's own thread sets and reads it.
WriteBehind* active = nullptr;

}  // namespace

void WriteBehind::start(Sink sink, std::FILE* file, bool empty_first) {
  stop();
  sink_ = std::move(sink);
  file_ = file;
  data_ = nullptr;
  failed_ = false;
  quit_ = false;
  empty_ = empty_first;
  {
    // The writer never takes the interrupt: the handler runs on the main
    // thread, which reads its flag.
    const platform::InterruptsHeldBack held;
    thread_ = std::thread([this] { run(); });
  }
  active = this;
}

void WriteBehind::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || data_ != nullptr || empty_; });
    if (!empty_ && (quit_ || data_ == nullptr)) return;
    // One job at a time, outside the lock: the emptying first, then the
    // block (not written after a failure: nothing more goes to the file).
    const bool emptying = empty_;
    const char* data = data_;
    const std::size_t size = size_;
    const bool last = last_;
    const bool skip = failed_;
    lock.unlock();
    bool ok = true;
    if (emptying)
      ok = platform::empty_output(file_);
    else if (!skip)
      ok = sink_(data, size, last);
    lock.lock();
    if (!ok) failed_ = true;
    if (emptying)
      empty_ = false;
    else
      data_ = nullptr;
    changed_.notify_all();
  }
}

bool WriteBehind::put(const char* data, std::size_t size, bool last) {
  std::unique_lock<std::mutex> lock(mutex_);
  // (A file still being emptied takes the block: it is written after.)
  changed_.wait(lock, [this] { return data_ == nullptr; });
  if (failed_) return false;
  if (size == 0 && !last) return true;
  data_ = data;
  size_ = size;
  last_ = last;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool WriteBehind::finish() {
  if (!thread_.joinable()) return !failed_;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return data_ == nullptr && !empty_; });
  }
  stop();
  return !failed_;
}

void WriteBehind::stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (active == this) active = nullptr;
}

void WriteBehind::stop_active() {
  if (active != nullptr) active->stop();
}
