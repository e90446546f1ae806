// Writing the converted blocks of an output behind the conversion, on a
// thread of its own, so that the converter goes on with the next block
// while the last one is written.
#ifndef STRIPTAG_WRITE_BEHIND_H_
#define STRIPTAG_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/digest.h"

/// One writer thread for the run, one write in flight: the caller fills
/// one of its two buffers while the other is written. Blocks are written
/// in the order they are handed over; after a failed write nothing more is
/// written, and the next put() or finish() says so, so the failure is
/// reported for the file it belongs to.
class WriteBehind {
 public:
  WriteBehind();
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  /// Starts writing to `file`. The stream must not be touched by the
  /// caller until finish(). With `empty_first` the file still holds old
  /// bytes: the thread empties it at once (platform::empty_output), while
  /// the caller converts; a failure to empty it shows like a failed write.
  /// With `digest`, every block is added to it on the writing thread as it
  /// is written (the caller reads it after finish()).
  void start(std::FILE* file, bool empty_first = false, platform::Sha256* digest = nullptr);

  /// Waits until the block handed over before is written; then, when every
  /// write so far succeeded, hands over the `size` bytes at `data` and
  /// returns true. The caller leaves those bytes alone until the next
  /// put() or finish(). False when a write failed.
  bool put(const unsigned char* data, std::size_t size);

  /// Waits until the last block is written and gives the stream back;
  /// true when every write succeeded. Safe to call when nothing was
  /// started.
  bool finish();

 private:
  void run();
  void note_written(std::FILE* file, std::size_t size);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::FILE* file_ = nullptr;
  platform::Sha256* digest_ = nullptr;    // what the blocks written are added to
  const unsigned char* data_ = nullptr;  // the block to write; null when idle
  bool empty_ = false;                    // the file is still to be emptied
  bool write_out_ = false;                // it was: its write-out is started early
  std::uint64_t written_ = 0;             // bytes written to the file
  std::uint64_t out_from_ = 0;            // where the write-out not yet started begins
  std::size_t size_ = 0;
  bool failed_ = false;
  bool quit_ = false;
  std::thread thread_;
};

#endif  // STRIPTAG_WRITE_BEHIND_H_
