// Writing the output of a sift program on a thread of its own, so that the
// record loop goes on with the next lines while the last block is written.
#ifndef SIFT_WRITE_BEHIND_H_
#define SIFT_WRITE_BEHIND_H_

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

/// One writing thread, one block in flight: the caller fills another buffer
/// while the block handed over is written. Blocks are written in the order
/// they are handed over, each by `sink` on the writing thread; after a
/// failed write nothing more is written, and the next put() or finish()
/// says so. The thread starts with start() and ends with finish() or
/// stop(); while it runs, stop_active() (called by the failure exits) ends
/// it before the output is closed.
class WriteBehind {
 public:
  /// Writes the `size` bytes at `data` (`last`: the end of the text);
  /// false when the write failed.
  using Sink = std::function<bool(const char* data, std::size_t size, bool last)>;

  WriteBehind() = default;
  ~WriteBehind() { stop(); }
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  /// Starts the thread. With `empty_first`, `file` still holds the bytes of
  /// an earlier output: the thread empties it (platform::empty_output)
  /// before anything is written, while the caller works; a failure to
  /// empty it shows as a failed write.
  void start(Sink sink, std::FILE* file, bool empty_first);

  /// Waits until the block handed over before is written; then, when every
  /// write so far succeeded, hands over the `size` bytes at `data` and
  /// returns true. The caller leaves those bytes alone until the next
  /// put(), finish() or stop(). False after a failed write.
  bool put(const char* data, std::size_t size, bool last);

  /// Waits until every block is written (and the file emptied), then ends
  /// the thread; true when every write succeeded. Safe without start().
  bool finish();

  /// Ends the thread after the write under way; blocks not yet written are
  /// dropped, but a file still to be emptied is emptied. Safe without
  /// start().
  void stop();

  /// Stops the thread of the WriteBehind that runs, if one does.
  static void stop_active();

 private:
  void run();

  Sink sink_;
  std::FILE* file_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* data_ = nullptr;  // the block to write; null when idle
  std::size_t size_ = 0;
  bool last_ = false;
  bool empty_ = false;  // the file is still to be emptied
  bool failed_ = false;
  bool quit_ = false;
  std::thread thread_;
};

#endif  // SIFT_WRITE_BEHIND_H_
