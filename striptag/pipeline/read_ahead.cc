#include "striptag/pipeline/read_ahead.h"

#include "platform/console.h"

ReadAhead::ReadAhead(std::size_t block_size, std::size_t blocks_per_read)
    : block_size_(block_size), read_size_(block_size * blocks_per_read) {
  for (Slot& s : slots_) s.data.reset(new unsigned char[read_size_]);
  const platform::InterruptsHeldBack held;  // (the reader never takes the interrupt)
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

void ReadAhead::start(std::FILE* file, platform::Sha256* digest) {
  std::unique_lock<std::mutex> lock(mutex_);
  stop_ = false;
  digest_ = digest;
  read_to_end_ = false;
  next_fill_ = next_take_ = 0;
  handed_out_ = -1;
  for (Slot& s : slots_) s.full = false;
  // The thread stays idle meanwhile: no file is set.
  lock.unlock();
  const bool more = fill(file, &slots_[0]);
  lock.lock();
  slots_[0].full = true;
  next_fill_ = 1;
  if (!more) stop_ = true;
  file_ = file;
  const bool wake = !stop_;
  lock.unlock();
  if (wake) changed_.notify_all();
}

// Reads one block into `slot`, outside the lock; true when the file goes on.
bool ReadAhead::fill(std::FILE* file, Slot* slot) {
  std::size_t got = 0;
  bool ended = false;
  bool failed = false;
  while (got < read_size_) {
    const std::size_t n = std::fread(slot->data.get() + got, 1, read_size_ - got, file);
    got += n;
    if (got < read_size_ && (n == 0 || std::ferror(file) || std::feof(file))) {
      if (std::feof(file))
        ended = true;
      else
        failed = true;
      break;
    }
  }
  if (digest_ != nullptr) digest_->update(slot->data.get(), got);
  if (ended) read_to_end_ = true;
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
    std::FILE* file = file_;
    reading_ = true;
    lock.unlock();
    const bool more = fill(file, slot);
    lock.lock();
    reading_ = false;
    slot->full = true;
    next_fill_ ^= 1;
    // After the last block nothing more is read from this file.
    if (!more) stop_ = true;
    // (Woken outside the lock, the caller need not wait for it.)
    lock.unlock();
    changed_.notify_all();
    lock.lock();
  }
}

// A slot is handed out block by block: full blocks while they last, then,
// in the slot that ends the input or failed, the short rest (perhaps no
// byte) with the end or the failure, as a read of one block would have
// met them.
ReadAhead::Block ReadAhead::take() {
  // The next block of the slot under way needs no lock: the reader leaves
  // a slot alone while it is handed out.
  if (handed_out_ >= 0) {
    Slot& s = slots_[handed_out_];
    const std::size_t rest = s.size - taken_;
    if (rest >= block_size_) {
      taken_ += block_size_;
      return Block{s.data.get() + taken_ - block_size_, block_size_, false, false};
    }
    if (s.ended || s.failed) {
      taken_ = s.size;
      return Block{s.data.get() + s.size - rest, rest, s.ended, s.failed};
    }
  }
  std::unique_lock<std::mutex> lock(mutex_);
  if (handed_out_ >= 0) {
    slots_[handed_out_].full = false;
    handed_out_ = -1;
    // A thread that has nothing more to read is not woken.
    if (!stop_) {
      lock.unlock();
      changed_.notify_all();
      lock.lock();
    }
  }
  changed_.wait(lock, [this] { return slots_[next_take_].full; });
  handed_out_ = next_take_;
  next_take_ ^= 1;
  taken_ = 0;
  lock.unlock();
  return take();
}

bool ReadAhead::next_is_in_hand() const {
  if (handed_out_ < 0) return false;
  const Slot& s = slots_[handed_out_];
  return s.size - taken_ >= block_size_ || s.ended || s.failed;
}

void ReadAhead::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  stop_ = true;
  changed_.wait(lock, [this] { return !reading_; });
  file_ = nullptr;
  digest_ = nullptr;
  handed_out_ = -1;
  taken_ = 0;
  for (Slot& s : slots_) s.full = false;
}
