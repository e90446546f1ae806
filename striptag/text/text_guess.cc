/*
 * Converts a block ahead of its turn from a guessed conversion state, then lets the real
 * conversion adopt that text. guess_block starts after the block's first '>', converts from tag
 * end to tag end and notes the guess's course at up to kMaxPoints points. take_guessed_block,
 * given the conversion that has read every earlier byte, converts up to each point itself and
 * copies the guessed text from the first point whose course matches.
 */
#include "striptag/text/text_guess.h"

#include <cstring>

namespace {

// The first '>' at or after `from`; `size` when there is none.
std::size_t next_tag_end(const unsigned char* block, std::size_t from, std::size_t size) {
  if (from >= size) return size;
  const void* found = std::memchr(block + from, '>', size - from);
  return found == nullptr ? size
                          : static_cast<std::size_t>(static_cast<const unsigned char*>(found) - block);
}

// Notes the guess's course at `at` (after `text` bytes of its text).
void note_point(GuessedBlock* guessed, std::size_t at, std::size_t text) {
  // Callers keep point_count below kMaxPoints: the first note comes at zero, the loop checks the
  // bound before each later one.
  GuessedBlock::Point& point = guessed->points[guessed->point_count++];
  point.at = at;
  point.text = text;
  point.known = guessed->conversion.course(&point.course);
}

}  // namespace

void guess_block(const unsigned char* block, std::size_t size, const TextConversion& known,
                 GuessedBlock* guessed, unsigned char* out) {
  guessed->point_count = 0;
  guessed->length = 0;
  const std::size_t start = next_tag_end(block, 0, size);
  if (start == size) return;
  TextConversion& guess = guessed->conversion;
  guess.guess_from(known);
  std::size_t at = start + 1;
  std::size_t text = 0;
  note_point(guessed, at, text);
  // The later points: the first '>' past 1 KiB from the start, past
  // 2 KiB, 4 KiB, and so on.
  std::size_t reach = 1024;
  while (guessed->point_count < GuessedBlock::kMaxPoints) {
    std::size_t from = at;
    // From kNearPoints on, the search starts at start + 1024, then + 2048, + 4096; a doubling
    // already behind `at` is skipped without a point.
    if (guessed->point_count >= GuessedBlock::kNearPoints) {
      from = start + reach;
      reach *= 2;
      if (from < at) continue;
    }
    const std::size_t end = next_tag_end(block, from, size);
    if (end == size) break;
    // The '>' itself is converted, so the point falls right after it.
    text += guess.convert(block + at, end + 1 - at, out + text);
    at = end + 1;
    note_point(guessed, at, text);
  }
  // The tail after the last point is converted even when it holds no '>'.
  text += guess.convert(block + at, size - at, out + text);
  guessed->length = text;
}

std::size_t take_guessed_block(TextConversion* conversion, const unsigned char* block,
                               std::size_t size, const GuessedBlock& guessed,
                               const unsigned char* guessed_text, unsigned char* out,
                               bool* taken) {
  if (taken != nullptr) *taken = false;
  std::size_t at = 0;
  std::size_t n = 0;
  for (std::size_t i = 0; i < guessed.point_count; ++i) {
    const GuessedBlock::Point& point = guessed.points[i];
    n += conversion->convert(block + at, point.at - at, out + n);
    at = point.at;
    if (conversion->wants_restart()) return n;
    TextCourse course;
    // A point where the guess stood outside plain text (known false) is never matched.
    if (point.known && conversion->course(&course) && course == point.course) {
      const std::size_t rest = guessed.length - point.text;
      std::memcpy(out + n, guessed_text + point.text, rest);
      conversion->take_over(guessed.conversion);
      if (taken != nullptr) *taken = true;
      return n + rest;
    }
  }
  // No course met: the conversion converts the remaining bytes itself.
  return n + conversion->convert(block + at, size - at, out + n);
}
