#include "striptag/pipeline/text_ahead.h"

#include "platform/console.h"

TextAhead::TextAhead(std::size_t block_size)
    : block_size_(block_size),
      max_pieces_(kMaxBlocks * ((block_size + kPieceSize - 1) / kPieceSize)),
      piece_output_(kTextOutputFactor * kPieceSize + kTextOutputSlack),
      text_(new unsigned char[max_pieces_ * piece_output_]),
      guessed_(new GuessedBlock[max_pieces_]),
      pieces_(new const unsigned char*[max_pieces_]),
      sizes_(new std::size_t[max_pieces_]),
      done_(new bool[max_pieces_]),
      known_(new TextConversion) {
  const platform::InterruptsHeldBack held;  // (it never takes the interrupt)
  thread_ = std::thread([this] { run(); });
}

TextAhead::~TextAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

bool TextAhead::start(const unsigned char* const* blocks, const std::size_t* sizes,
                      std::size_t count, const TextConversion& known) {
  // (The areas are made for that many pieces.)
  if (count > kMaxBlocks) return false;
  for (std::size_t k = 0; k < count; ++k)
    if (sizes[k] > block_size_) return false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    *known_ = known;
    count_ = 0;
    for (std::size_t k = 0; k < count; ++k) {
      for (std::size_t at = 0; at < sizes[k]; at += kPieceSize) {
        pieces_[count_] = blocks[k] + at;
        sizes_[count_] = sizes[k] - at < kPieceSize ? sizes[k] - at : kPieceSize;
        done_[count_++] = false;
      }
    }
    // Piece 0 needs no guess: the state before it is known.
    front_ = 1;
    back_ = count_;
  }
  changed_.notify_all();
  return true;
}

void TextAhead::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || front_ < back_; });
    if (quit_) return;
    const std::size_t k = --back_;
    lock.unlock();
    // Piece k and its areas are this thread's alone until it is guessed.
    guess_block(pieces_[k], sizes_[k], *known_, &guessed_[k], guessed_text(k));
    lock.lock();
    done_[k] = true;
    // Only the converting thread waits for a guess: it is woken outside
    // the lock.
    lock.unlock();
    changed_.notify_all();
    lock.lock();
  }
}

bool TextAhead::guessed(std::size_t k) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (k < back_) {
    front_ = k + 1;
    return false;
  }
  changed_.wait(lock, [this, k] { return done_[k]; });
  return true;
}

void TextAhead::settle() {
  std::unique_lock<std::mutex> lock(mutex_);
  front_ = back_;  // the second thread takes no more
  changed_.wait(lock, [this] {
    for (std::size_t k = back_; k < count_; ++k)
      if (!done_[k]) return false;
    return true;
  });
  count_ = 0;
  front_ = back_ = 0;
}

std::size_t TextAhead::convert(TextConversion* conversion, unsigned char* out) {
  std::size_t n = 0;
  guessed_pieces_ = taken_ = 0;
  for (std::size_t k = 0; k < count_; ++k) {
    // (count_ and the pieces change only in start(), on this thread.)
    if (k != 0 && guessed(k)) {
      bool taken = false;
      n += take_guessed_block(conversion, pieces_[k], sizes_[k], guessed_[k], guessed_text(k),
                              out + n, &taken);
      ++guessed_pieces_;
      if (taken) ++taken_;
    } else {
      n += conversion->convert(pieces_[k], sizes_[k], out + n);
    }
    if (conversion->wants_restart()) break;
  }
  settle();
  return n;
}
