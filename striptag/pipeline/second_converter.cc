#include "striptag/pipeline/second_converter.h"

#include <cstring>

#include "platform/console.h"
#include "striptag/markup/html_remover.h"
#include "striptag/markup/wide_text.h"

SecondConverter::SecondConverter(std::size_t output_size)
    : output_size_(output_size), text_(new unsigned char[kMaxBlocks * output_size]) {
  const platform::InterruptsHeldBack held;  // (it never takes the interrupt)
  thread_ = std::thread([this] { run(); });
}

SecondConverter::~SecondConverter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SecondConverter::start(unsigned char* const* blocks, const std::size_t* sizes,
                            std::size_t count, bool wide) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t k = 0; k < count; ++k) {
      blocks_[k] = blocks[k];
      sizes_[k] = sizes[k];
    }
    count_ = count;
    front_ = 0;
    back_ = count;
    wide_ = wide;
  }
  changed_.notify_all();
}

bool SecondConverter::take(std::size_t* k) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (front_ == back_) return false;
  *k = front_++;
  return true;
}

void SecondConverter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || front_ < back_; });
    if (quit_) return;
    const std::size_t k = --back_;
    busy_ = true;
    lock.unlock();
    // Block k is this thread's alone from here on.
    std::size_t size = sizes_[k];
    if (wide_) size = fold_wide(blocks_[k], size);
    HtmlRemoverState state;  // the column matters only with a width
    const std::size_t length = remove_html(blocks_[k], size, 0, &state, text_.get() + k * output_size_);
    lock.lock();
    lengths_[k] = length;
    busy_ = false;
    // Only the caller's finish() waits for this: it is woken when the last
    // block is done, outside the lock.
    if (front_ == back_) {
      lock.unlock();
      changed_.notify_all();
      lock.lock();
    }
  }
}

std::size_t SecondConverter::finish(unsigned char* out) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Every block is taken once the two ends met; the last one taken here
  // may still be under way.
  changed_.wait(lock, [this] { return front_ == back_ && !busy_; });
  std::size_t n = 0;
  for (std::size_t k = back_; k < count_; ++k) {
    std::memcpy(out + n, text_.get() + k * output_size_, lengths_[k]);
    n += lengths_[k];
  }
  count_ = 0;
  front_ = back_ = 0;
  return n;
}
