// A second thread that removes the HTML markup of one block while the
// converting thread does the next: without a line width the blocks of a
// file convert independently of each other, so two can go at once.
#ifndef STRIPTAG_SECOND_CONVERTER_H_
#define STRIPTAG_SECOND_CONVERTER_H_

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

/// One thread for the run, one block at a time, its text held in an output
/// area of its own (`output_size` bytes, enough for the text of a block).
class SecondConverter {
 public:
  explicit SecondConverter(std::size_t output_size);
  ~SecondConverter();
  SecondConverter(const SecondConverter&) = delete;
  SecondConverter& operator=(const SecondConverter&) = delete;

  /// Starts removing the HTML markup of the `size` bytes at `block`, with
  /// no line width, after folding them as UTF-16 when `wide`. The caller
  /// leaves the bytes alone until finish().
  void start(unsigned char* block, std::size_t size, bool wide);

  /// Waits for the text of the block given to start(), copies it to `out`
  /// and returns its length.
  std::size_t finish(unsigned char* out);

 private:
  void run();

  std::unique_ptr<unsigned char[]> text_;
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned char* block_ = nullptr;  // the block to convert; null when idle
  std::size_t size_ = 0;
  bool wide_ = false;
  bool done_ = false;
  bool quit_ = false;
  std::thread thread_;
};

#endif  // STRIPTAG_SECOND_CONVERTER_H_
