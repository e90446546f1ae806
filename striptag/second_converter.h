// A second thread that removes the HTML markup of some blocks while the
// converting thread does the ones before them: without a line width the
// blocks of a file convert independently of each other.
#ifndef STRIPTAG_SECOND_CONVERTER_H_
#define STRIPTAG_SECOND_CONVERTER_H_

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

/// One thread for the run, up to kMaxBlocks blocks at a time, their text
/// held in an output area of its own (`output_size` bytes per block, enough
/// for the text of one).
class SecondConverter {
 public:
  static constexpr std::size_t kMaxBlocks = 4;

  explicit SecondConverter(std::size_t output_size);
  ~SecondConverter();
  SecondConverter(const SecondConverter&) = delete;
  SecondConverter& operator=(const SecondConverter&) = delete;

  /// Starts removing the HTML markup of `count` blocks (at most kMaxBlocks;
  /// block k is sizes[k] bytes at blocks[k]), one after the other, with no
  /// line width, after folding each as UTF-16 when `wide`. The caller
  /// leaves the bytes alone until finish().
  void start(unsigned char* const* blocks, const std::size_t* sizes, std::size_t count,
             bool wide);

  /// Waits for the text of the blocks given to start(), copies it, in
  /// their order, to `out` and returns its length.
  std::size_t finish(unsigned char* out);

 private:
  void run();

  std::unique_ptr<unsigned char[]> text_;
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned char* blocks_[kMaxBlocks] = {};
  std::size_t sizes_[kMaxBlocks] = {};
  std::size_t count_ = 0;   // blocks to convert; 0 when idle
  std::size_t length_ = 0;  // the text made
  bool wide_ = false;
  bool done_ = false;
  bool quit_ = false;
  std::thread thread_;
};

#endif  // STRIPTAG_SECOND_CONVERTER_H_
