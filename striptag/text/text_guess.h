// A block of a file converted to readable text ahead of its turn, from a
// guess of the state the file's conversion will be in there; the
// conversion, on reaching the block, takes the guessed text over from the
// first point where both stand in the same course, and converts only the
// bytes before it itself. So two threads convert a file's blocks at once
// although the text of a block depends on the blocks before it.
//
// The guess starts after the block's first '>' (the end of a tag, most
// often; never inside a character in the encodings a guess is made in),
// in plain text, with what the conversion had open when the guess was
// made; it is right, or becomes right, at the next point of plain text
// both pass in the same course (after the next tag, usually). Where it
// never does within the block, the conversion converts the whole block
// itself: the text is the same, only the time is lost.
#ifndef STRIPTAG_TEXT_GUESS_H_
#define STRIPTAG_TEXT_GUESS_H_

#include <cstddef>

#include "striptag/text/text_converter.h"

/// A block converted from a guess, with the points of the block where its
/// course was noted.
struct GuessedBlock {
  /// At most this many points: the first ones right after each of the
  /// first '>' (the guess is most often right at once or after a tag or
  /// two), the later ones spread out to the block's end (past a long
  /// script or comment, say, that the guess took for text).
  static constexpr std::size_t kNearPoints = 4;
  static constexpr std::size_t kMaxPoints = 12;
  struct Point {
    std::size_t at = 0;    // bytes of the block before the point
    std::size_t text = 0;  // bytes of the guessed text before it
    bool known = false;    // the guess stood in plain text there
    TextCourse course;
  };
  TextConversion conversion;  // the guess, at the end of the block
  Point points[kMaxPoints];
  std::size_t point_count = 0;  // 0: the block holds no '>'
  std::size_t length = 0;       // bytes of guessed text
};

/// Converts the `size` bytes of `block` ahead, from a guess made from
/// `known` (a conversion that may_guess(), at any point of the same file
/// before the block): the text of the block from its first '>' on goes to
/// `out` (room for kTextOutputFactor * size + kTextOutputSlack bytes).
void guess_block(const unsigned char* block, std::size_t size, const TextConversion& known,
                 GuessedBlock* guessed, unsigned char* out);

/// Converts the `size` bytes of `block` on `conversion`, which has read
/// every byte before the block, taking over `guessed` (guess_block() of
/// the same block, its text at `guessed_text`) from the first point where
/// the two courses meet. The block's text goes to `out` (room as for
/// TextConversion::convert()); returns its length. Stops where the
/// conversion wants_restart(). `*taken`, when given, tells whether the
/// guess was taken over.
std::size_t take_guessed_block(TextConversion* conversion, const unsigned char* block,
                               std::size_t size, const GuessedBlock& guessed,
                               const unsigned char* guessed_text, unsigned char* out,
                               bool* taken = nullptr);

#endif  // STRIPTAG_TEXT_GUESS_H_
