// Fuzz target: reading the memo.
//
// Input: the memo's input stream, any bytes, handed over as standard input
// hands it: the next piece of the current line, of at most the size asked.
// Then
// - no piece larger than a memo piece is ever asked for, and the note holds
//   no more than the most a note may hold, whatever the lines' lengths;
// - the note is what the rules make of the whole lines, found here line by
//   line: every byte of the lines taken (zeros and Ctrl-Z included), the CR
//   of a CR LF line end left out, a line shorter than 2 characters blank,
//   two blank lines in a row or the end of input ending it, and a line taken
//   in pieces stopping after the piece that takes the note past the limit.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/run_log.h"
#include "base/run_state.h"
#include "platform/console.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

const std::string* input = nullptr;
std::size_t read_at = 0;
std::size_t largest_asked = 0;

platform::LinePiece next_piece(std::string* piece, std::size_t max) {
  if (max > largest_asked) largest_asked = max;
  piece->clear();
  while (piece->size() < max) {
    if (read_at == input->size()) return platform::LinePiece::kInputEnd;
    const char c = (*input)[read_at++];
    if (c == '\n') return platform::LinePiece::kEnded;
    *piece += c;
  }
  return platform::LinePiece::kFull;
}

void drop_final_cr(std::string* text) {
  if (!text->empty() && text->back() == '\r') text->pop_back();
}

// The note of `in` by whole lines.
std::string expected_note(const std::string& in) {
  std::string note;
  int blank_lines = 0;
  std::size_t pos = 0;
  while (pos < in.size()) {
    const std::size_t lf = in.find('\n', pos);
    const bool ended = lf != std::string::npos;
    const std::string raw = in.substr(pos, ended ? lf - pos : std::string::npos);
    pos = ended ? lf + 1 : in.size();
    // A line of a piece or more is read in pieces; after each full one the
    // note holds the line so far (less a CR at its end, which may be the
    // line end's) and stops there when it has grown past the limit.
    for (std::size_t taken = kMemoPieceLen; taken <= raw.size(); taken += kMemoPieceLen) {
      std::string so_far = raw.substr(0, taken);
      drop_final_cr(&so_far);
      if (note.size() + so_far.size() > kMemoStopLen) return note + so_far + "\n";
    }
    std::string line = raw;
    drop_final_cr(&line);
    if (raw.size() < kMemoPieceLen && line.size() < 2) {
      if (++blank_lines > 1) return note;
      note += '\n';
      continue;
    }
    note += line + "\n";
    blank_lines = 0;
    if (note.size() > kMemoStopLen) return note;
  }
  return note;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  input = &in;
  read_at = 0;
  largest_asked = 0;
  read_memo_from(next_piece);
  fuzz::check(largest_asked <= kMemoPieceLen, "a piece larger than a memo piece was asked for");
  fuzz::check(memo_text.size() <= kMemoMaxLen, "the note holds more than a note may");
  fuzz::check(memo_text == expected_note(in), "the note is not what the lines give");
  input = nullptr;
  return 0;
}
