// A second thread that removes the HTML markup of blocks beside the
// converting thread: without a line width the blocks of a file convert
// independently of each other.
#ifndef STRIPTAG_SECOND_CONVERTER_H_
#define STRIPTAG_SECOND_CONVERTER_H_

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

/// One thread for the run. A list of up to kMaxBlocks blocks is shared:
/// the converting thread takes blocks from its front (take()), the second
/// thread from its back, until they meet; so neither waits for the other
/// while there is a block left, whichever of them the system lets run.
/// The second thread's text is held in an area of its own (`output_size`
/// bytes per block, enough for the text of one).
class SecondConverter {
 public:
  static constexpr std::size_t kMaxBlocks = 8;

  explicit SecondConverter(std::size_t output_size);
  ~SecondConverter();
  SecondConverter(const SecondConverter&) = delete;
  SecondConverter& operator=(const SecondConverter&) = delete;

  /// Shares `count` blocks (at most kMaxBlocks; block k is sizes[k] bytes
  /// at blocks[k]) whose markup is to be removed with no line width, after
  /// folding each as UTF-16 when `wide`. The caller leaves the blocks it
  /// does not take alone until finish().
  void start(unsigned char* const* blocks, const std::size_t* sizes, std::size_t count,
             bool wide);

  /// The number of the next block from the front for the caller to
  /// convert; false when the rest is the second thread's. The caller takes
  /// blocks 0, 1, ... in turn.
  bool take(std::size_t* k);

  /// Waits for the text of the blocks the second thread took, copies it,
  /// in their order, to `out` and returns its length.
  std::size_t finish(unsigned char* out);

 private:
  void run();

  const std::size_t output_size_;
  std::unique_ptr<unsigned char[]> text_;  // block k's text at k * output_size_
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned char* blocks_[kMaxBlocks] = {};
  std::size_t sizes_[kMaxBlocks] = {};
  std::size_t lengths_[kMaxBlocks] = {};  // the text of the blocks taken from the back
  std::size_t front_ = 0;  // blocks [0, front_) are the caller's
  std::size_t back_ = 0;   // blocks [back_, count_) the second thread's
  std::size_t count_ = 0;  // blocks shared; 0 when idle
  bool wide_ = false;
  bool busy_ = false;  // the second thread converts a block
  bool quit_ = false;
  std::thread thread_;
};

#endif  // STRIPTAG_SECOND_CONVERTER_H_
