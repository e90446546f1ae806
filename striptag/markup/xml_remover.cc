#include "striptag/markup/xml_remover.h"

#include <cstring>

#include "striptag/markup/byte_scan.h"

namespace {

using byte_scan::is_white;

// Writes the block's output and keeps the column and the last byte.
class XmlWriter {
 public:
  XmlWriter(unsigned char* out, XmlRemoverState* state, int width)
      : out_(out), state_(state), limit_(kXmlLineLimit) {
    if (width != 0 && width < limit_) limit_ = width;
  }

  bool line_too_long() const { return state_->column > limit_; }

  void line_break() {
    out_[pos_++] = '\r';
    out_[pos_++] = '\n';
    state_->column = 0;
    state_->last_was_lf = true;
  }

  void put(unsigned char c) {
    out_[pos_++] = c;
    ++state_->column;
    state_->last_was_lf = c == '\n';
  }
  // Bytes that can be put before the line is too long.
  std::size_t fit() const {
    return state_->column < limit_ ? static_cast<std::size_t>(limit_ - state_->column) : 0;
  }
  // Puts `n` bytes (n > 0) as put() would, one by one, without a check.
  void put_run(const unsigned char* p, std::size_t n) {
    std::memcpy(out_ + pos_, p, n);
    pos_ += n;
    state_->column += static_cast<std::int64_t>(n);
    state_->last_was_lf = p[n - 1] == '\n';
  }

  // Bytes of text that can be written before the line must be broken.
  std::size_t room() const {
    const std::int64_t left = static_cast<std::int64_t>(limit_) + 1 - state_->column;
    return left > 1 ? static_cast<std::size_t>(left) : 1;
  }

  // Writes `n` bytes of text holding no line end, then breaks the line if
  // it is now too long; `n` is at most room().
  void put_text(const unsigned char* p, std::size_t n) {
    std::memcpy(out_ + pos_, p, n);
    pos_ += n;
    state_->column += static_cast<std::int64_t>(n);
    state_->last_was_lf = false;
    if (line_too_long()) line_break();
  }

  std::size_t size() const { return pos_; }

 private:
  unsigned char* out_;
  XmlRemoverState* state_;
  int limit_;
  std::size_t pos_ = 0;
};

// Passes over a tag name from block[i]; returns the position after the tag
// (or the block's end, the tag going on in the next block).
std::size_t pass_tag(const unsigned char* block, std::size_t i, std::size_t length,
                     XmlRemoverState* state, XmlWriter* w) {
  i = byte_scan::find_close_or_white(block, i, length);
  if (i == length) return i;
  state->in_tag = false;
  if (block[i] == '>') {
    if (w->line_too_long()) w->line_break();
    return i + 1;
  }
  // Attribute text up to the '>', broken only after white space. A block
  // that ends first closes the tag. As much as fits the line goes in one
  // run; past that, up to the next white byte, which breaks the line.
  const void* found = std::memchr(block + i, '>', length - i);
  const std::size_t close =
      found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - block) : length;
  while (i < close) {
    std::size_t n = w->fit();
    if (n == 0) {
      const std::size_t white = byte_scan::find_white(block, i, close);
      n = white < close ? white + 1 - i : close - i;
    } else if (n > close - i) {
      n = close - i;
    }
    w->put_run(block + i, n);
    i += n;
    if (w->line_too_long() && is_white(block[i - 1])) w->line_break();
  }
  return close < length ? close + 1 : close;
}

}  // namespace

std::size_t remove_xml(const unsigned char* block, std::size_t length, int width,
                       XmlRemoverState* state, unsigned char* out) {
  XmlWriter w(out, state, width);
  std::size_t i = 0;
  if (state->in_tag) i = pass_tag(block, i, length, state, &w);
  // Set after a dropped carriage return: the next byte is text, even '<'.
  bool after_cr = false;
  while (i < length) {
    const unsigned char c = block[i];
    if (c == '<' && !after_cr) {
      state->in_tag = true;
      if (!state->last_was_lf) w.line_break();
      i = pass_tag(block, i + 1, length, state, &w);
      continue;
    }
    if (c == '\r') {
      after_cr = true;
      ++i;
      continue;
    }
    after_cr = false;
    if (c == '\n') {
      ++i;
      continue;
    }
    // A run of plain text, as much as the line has room for.
    const std::size_t room = w.room();
    const std::size_t stop = length - i > room ? i + room : length;
    const std::size_t end = byte_scan::find_tag_or_line_end(block, i + 1, stop);
    w.put_text(block + i, end - i);
    i = end;
  }
  return w.size();
}
