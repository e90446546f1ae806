#include "striptag/xml_remover.h"

#include <cstring>

namespace {

bool is_white(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The bytes that end a plain run of text: the tag start and the two line
// end bytes, which are dropped.
bool ends_text_run(unsigned char c) { return c == '<' || c == '\r' || c == '\n'; }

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
  while (i < length && block[i] != '>' && !is_white(block[i])) ++i;
  if (i == length) return i;
  state->in_tag = false;
  if (block[i] == '>') {
    if (w->line_too_long()) w->line_break();
    return i + 1;
  }
  // Attribute text up to the '>', broken only after white space. A block
  // that ends first closes the tag.
  for (; i < length && block[i] != '>'; ++i) {
    w->put(block[i]);
    if (w->line_too_long() && is_white(block[i])) w->line_break();
  }
  return i < length ? i + 1 : i;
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
    std::size_t end = i + 1;
    const std::size_t stop = length - i > room ? i + room : length;
    while (end < stop && !ends_text_run(block[end])) ++end;
    w.put_text(block + i, end - i);
    i = end;
  }
  return w.size();
}
