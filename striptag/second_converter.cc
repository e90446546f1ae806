#include "striptag/second_converter.h"

#include <cstring>

#include "striptag/html_remover.h"
#include "striptag/wide_text.h"

SecondConverter::SecondConverter(std::size_t output_size)
    : text_(new unsigned char[output_size]) {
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

void SecondConverter::start(unsigned char* block, std::size_t size, bool wide) {
  std::lock_guard<std::mutex> lock(mutex_);
  block_ = block;
  size_ = size;
  wide_ = wide;
  done_ = false;
  changed_.notify_all();
}

void SecondConverter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || (block_ != nullptr && !done_); });
    if (quit_) return;
    unsigned char* block = block_;
    std::size_t size = size_;
    const bool wide = wide_;
    lock.unlock();
    if (wide) size = fold_wide(block, size);
    HtmlRemoverState state;  // the column matters only with a width
    const std::size_t n = remove_html(block, size, 0, &state, text_.get());
    lock.lock();
    size_ = n;
    done_ = true;
    changed_.notify_all();
  }
}

std::size_t SecondConverter::finish(unsigned char* out) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
  block_ = nullptr;
  std::memcpy(out, text_.get(), size_);
  return size_;
}
