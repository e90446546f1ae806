/*
 * Reads a file ahead of its user on a thread of its own, with two slots of block_size bytes filled
 * in turn while the caller holds at most one from take(). start() points the thread at a stream,
 * take() returns the next block in order and frees the one before, and finish() stops reading and
 * waits out any read under way. Each fread runs outside the lock.
 */
#include "striptag/read_ahead.h"

ReadAhead::ReadAhead(std::size_t block_size) : block_size_(block_size) {
  for (Slot& s : slots_) s.data.reset(new unsigned char[block_size]);
  thread_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadAhead::start(std::FILE* file) {
  std::lock_guard<std::mutex> lock(mutex_);
  file_ = file;
  stop_ = false;
  next_fill_ = next_take_ = 0;
  // -1 means the caller holds no slot; run() never fills a held slot.
  handed_out_ = -1;
  for (Slot& s : slots_) s.full = false;
  changed_.notify_all();
}

// Reads one block into `slot`, outside the lock; true when the file goes on.
bool ReadAhead::fill(Slot* slot) {
  std::size_t got = 0;
  bool ended = false;
  bool failed = false;
  while (got < block_size_) {
    const std::size_t n = std::fread(slot->data.get() + got, 1, block_size_ - got, file_);
    got += n;
    // A short read ends the block only when end of file or an error accounts for it; otherwise
    // fread is called again for the rest.
    if (got < block_size_ && (n == 0 || std::ferror(file_) || std::feof(file_))) {
      if (std::feof(file_))
        ended = true;
      else
        failed = true;
      break;
    }
  }
  slot->size = got;
  slot->ended = ended;
  slot->failed = failed;
  return !ended && !failed;
}

void ReadAhead::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Wait for a file to read and a free slot (neither full nor held).
    changed_.wait(lock, [this] {
      return quit_ || (file_ != nullptr && !stop_ && !slots_[next_fill_].full &&
                       handed_out_ != next_fill_);
    });
    if (quit_) return;
    Slot* slot = &slots_[next_fill_];
    reading_ = true;
    lock.unlock();
    const bool more = fill(slot);
    lock.lock();
    reading_ = false;
    slot->full = true;
    next_fill_ ^= 1;
    // After the last block nothing more is read from this file.
    if (!more) stop_ = true;
    changed_.notify_all();
  }
}

ReadAhead::Block ReadAhead::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The block handed out before is freed only now: the caller may read it until its next take().
  if (handed_out_ >= 0) {
    slots_[handed_out_].full = false;
    handed_out_ = -1;
    changed_.notify_all();
  }
  changed_.wait(lock, [this] { return slots_[next_take_].full; });
  Slot& s = slots_[next_take_];
  handed_out_ = next_take_;
  next_take_ ^= 1;
  return Block{s.data.get(), s.size, s.ended, s.failed};
}

void ReadAhead::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  stop_ = true;
  // A fread still in flight uses file_ and a slot, so the stream must not be dropped before it
  // returns.
  changed_.wait(lock, [this] { return !reading_; });
  file_ = nullptr;
  handed_out_ = -1;
  for (Slot& s : slots_) s.full = false;
}
