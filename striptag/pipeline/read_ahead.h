// Reading the blocks of an input ahead of their conversion, on a thread of
// its own, so that the disk and the converter work at the same time.
#ifndef STRIPTAG_READ_AHEAD_H_
#define STRIPTAG_READ_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/digest.h"

/// One reader thread for the run, two buffers of `blocks_per_read` blocks:
/// while the blocks of one are converted the other is filled, in one read
/// where the system allows (fewer hand-overs between the threads). Memory
/// is fixed whatever the file size. Blocks come in file order, each
/// `block_size` bytes except the last; a read failure is handed over with
/// the block it cut short, so it is reported where a plain read would have
/// reported it.
class ReadAhead {
 public:
  ReadAhead(std::size_t block_size, std::size_t blocks_per_read);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Starts reading `file` from its current position. The stream must not
  /// be touched by the caller until finish(). The first read is made on the
  /// caller's thread before start() returns, and the thread is woken only
  /// when the input goes on after it: a file of up to `blocks_per_read`
  /// blocks (most files) is read without a hand-over. With `digest`, every
  /// byte read is added to it as it comes in, on the thread that read it,
  /// before the block is handed out (and changed in place).
  void start(std::FILE* file, platform::Sha256* digest = nullptr);

  /// The next block: its bytes, whether the input ended with it, whether a
  /// read failed in it. The bytes stay valid until the next call of take()
  /// or finish(), except when next_is_in_hand() said true before that call:
  /// then the block before stays valid too. Never called again after a
  /// block that ended the input or failed.
  struct Block {
    unsigned char* data;  // the caller may change the bytes in place
    std::size_t size;
    bool ended;
    bool failed;
  };
  Block take();

  /// True when the next take() returns a block of the read the last one
  /// came from: it needs no wait, and leaves the last block in place.
  bool next_is_in_hand() const;

  /// Stops reading (at once, or after the read under way) and gives the
  /// stream back. Safe to call when nothing was started.
  void finish();

  /// After finish(): true when the reads of the file last started met its
  /// end without a failure, so that every byte of it was read (and added
  /// to the digest), whether or not every block was taken.
  bool read_to_end() const { return read_to_end_; }

 private:
  struct Slot {
    std::unique_ptr<unsigned char[]> data;
    std::size_t size = 0;  // bytes read into it
    bool ended = false;
    bool failed = false;
    bool full = false;
  };
  void run();
  bool fill(std::FILE* file, Slot* slot);

  const std::size_t block_size_;
  const std::size_t read_size_;  // the bytes of one slot
  Slot slots_[2];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::FILE* file_ = nullptr;  // the stream being read; null when idle
  platform::Sha256* digest_ = nullptr;  // what the bytes read are added to
  bool read_to_end_ = false;            // a read met the end of the file
  bool stop_ = false;          // the current file is given up
  bool quit_ = false;          // the thread ends
  bool reading_ = false;       // the thread is inside a read
  int next_fill_ = 0;          // the slot the thread fills next
  int next_take_ = 0;          // the slot take() returns next
  int handed_out_ = -1;        // the slot the caller takes blocks from, or -1
  std::size_t taken_ = 0;      // the bytes of that slot handed out so far
  std::thread thread_;
};

#endif  // STRIPTAG_READ_AHEAD_H_
