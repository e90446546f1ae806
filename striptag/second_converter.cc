/*
 * Removes the HTML markup of up to kMaxBlocks blocks on a worker thread that the constructor
 * starts, passing work and results through fields guarded by mutex_ and signalled on changed_.
 * start() stores the blocks and clears done_. run() wakes, converts into text_ without holding the
 * lock, then sets length_ and done_. finish() waits for done_, copies the text out and sets count_
 * back to 0, so run() sleeps until the next start().
 */
#include "striptag/second_converter.h"

#include <cstring>

#include "striptag/html_remover.h"
#include "striptag/wide_text.h"

SecondConverter::SecondConverter(std::size_t output_size)
    : text_(new unsigned char[kMaxBlocks * output_size]) {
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
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::size_t k = 0; k < count; ++k) {
    blocks_[k] = blocks[k];
    sizes_[k] = sizes[k];
  }
  count_ = count;
  wide_ = wide;
  done_ = false;
  changed_.notify_all();
}

void SecondConverter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || (count_ != 0 && !done_); });
    if (quit_) return;
    lock.unlock();
    // The fields are the caller's again only after done_ is set.
    std::size_t length = 0;
    for (std::size_t k = 0; k < count_; ++k) {
      std::size_t size = sizes_[k];
      if (wide_) size = fold_wide(blocks_[k], size);
      HtmlRemoverState state;  // the column matters only with a width
      // Each block's text is written right after the previous one's in text_, so the output_size
      // bytes per block given to the constructor bound the whole.
      length += remove_html(blocks_[k], size, 0, &state, text_.get() + length);
    }
    lock.lock();
    length_ = length;
    done_ = true;
    changed_.notify_all();
  }
}

std::size_t SecondConverter::finish(unsigned char* out) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
  count_ = 0;
  std::memcpy(out, text_.get(), length_);
  return length_;
}
