// A second thread that converts blocks of a file to readable text beside
// the converting thread: every other block of a group is converted ahead
// from a guess of the state the conversion will be in there
// (striptag/text/text_guess.h), and the converting thread takes the
// guessed text over where the guess proves right.
#ifndef STRIPTAG_TEXT_AHEAD_H_
#define STRIPTAG_TEXT_AHEAD_H_

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

#include "striptag/text/text_guess.h"

/// One thread for the run. A group of blocks is shared, cut into pieces of
/// at most kPieceSize bytes: the converting thread converts the pieces in
/// order (convert()), taking those the second thread has not begun from
/// the front, while the second thread guesses pieces from the back until
/// they meet; so neither waits for the other but at the piece where they
/// meet (small pieces keep that wait short). The converting thread takes
/// each guessed piece over from its guess. The guessed text is held in an
/// area of its own.
class TextAhead {
 public:
  static constexpr std::size_t kMaxBlocks = 8;
  static constexpr std::size_t kPieceSize = 16384;

  /// For blocks of at most `block_size` bytes.
  explicit TextAhead(std::size_t block_size);
  ~TextAhead();
  TextAhead(const TextAhead&) = delete;
  TextAhead& operator=(const TextAhead&) = delete;

  /// Shares `count` blocks (block k is sizes[k] bytes at blocks[k]) of a
  /// file whose conversion, `known`, may_guess() and has read every byte
  /// before block 0. The blocks stay untouched until convert() returns.
  /// False, and nothing shared, when there are more than kMaxBlocks or a
  /// block is longer than the constructor's `block_size`.
  bool start(const unsigned char* const* blocks, const std::size_t* sizes, std::size_t count,
             const TextConversion& known);

  /// Converts the blocks shared on `conversion` (`known` of start(), or
  /// the same state): their text, in order, to `out`; returns its length.
  /// Stops after the piece where the conversion wants_restart(). The
  /// second thread is done with the blocks when it returns.
  std::size_t convert(TextConversion* conversion, unsigned char* out);

  /// True when most pieces of the last group converted from a guess had
  /// to be converted again (the guesses cost the time of a thread and
  /// gave nothing: a long script or comment full of '>', say).
  bool guesses_missed() const { return 2 * taken_ < guessed_pieces_; }

 private:
  void run();
  // Takes piece k (the next from the front) when the second thread has
  // not begun it; else waits for its guess and returns true.
  bool guessed(std::size_t k);
  // Takes every piece not begun, and waits for a guess under way.
  void settle();
  unsigned char* guessed_text(std::size_t k) const { return text_.get() + k * piece_output_; }

  const std::size_t block_size_;
  const std::size_t max_pieces_;
  const std::size_t piece_output_;  // room for the text of a piece
  std::unique_ptr<unsigned char[]> text_;  // piece k's guessed text at guessed_text(k)
  std::unique_ptr<GuessedBlock[]> guessed_;
  std::unique_ptr<const unsigned char*[]> pieces_;
  std::unique_ptr<std::size_t[]> sizes_;
  std::unique_ptr<bool[]> done_;  // piece k is guessed
  std::unique_ptr<TextConversion> known_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t front_ = 0;  // pieces [0, front_) are the converting thread's
  std::size_t back_ = 0;   // pieces [back_, count_) the second thread's
  std::size_t count_ = 0;  // pieces shared; 0 when idle
  std::size_t guessed_pieces_ = 0;  // of the last group, guessed
  std::size_t taken_ = 0;           // and of those, taken over
  bool quit_ = false;
  std::thread thread_;
};

#endif  // STRIPTAG_TEXT_AHEAD_H_
