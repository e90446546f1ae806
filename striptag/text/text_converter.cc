#include "striptag/text/text_converter.h"

#include <algorithm>
#include <cstring>

// Hands the decoded text to the tokenizer.
class TextConversion::Feed : public Utf8Receiver {
 public:
  Feed(TextTokenizer* tokenizer, TextSink* sink) : tokenizer_(tokenizer), sink_(sink) {}
  void receive(const unsigned char* text, std::size_t length) override {
    tokenizer_->feed(text, length, *sink_);
  }

 private:
  TextTokenizer* tokenizer_;
  TextSink* sink_;
};

void TextConversion::decode(const unsigned char* in, std::size_t length, TextSink& sink) {
  Feed feed(&tokenizer_, &sink);
  decoder_.decode(in, length, feed);
}

void TextConversion::start(TextSink& sink) {
  started_ = true;
  charset_ = detect_charset(head_, head_length_);
  decoder_.start(charset_);
  if (decoder_.encoding() != charset_.encoding) {
    // A set not decoded here is read as an undeclared page.
    charset_.encoding = decoder_.encoding();
    charset_.legacy_name = nullptr;
  }
  decode(head_ + charset_.mark_length, head_length_ - charset_.mark_length, sink);
}

std::size_t TextConversion::convert(const unsigned char* block, std::size_t length,
                                    unsigned char* out) {
  sink_.begin(out);
  if (!started_) {
    // The head of the file decides its character set: kept until it is
    // whole.
    const std::size_t take = std::min(length, kCharsetPrescanLength - head_length_);
    std::memcpy(head_ + head_length_, block, take);
    head_length_ += take;
    block += take;
    length -= take;
    if (head_length_ < kCharsetPrescanLength) return 0;
    start(sink_);
  }
  decode(block, length, sink_);
  return static_cast<std::size_t>(sink_.position() - out);
}

std::size_t TextConversion::finish(unsigned char* out) {
  sink_.begin(out);
  if (!started_) start(sink_);
  Feed feed(&tokenizer_, &sink_);
  decoder_.finish(feed);
  tokenizer_.finish(sink_);
  return static_cast<std::size_t>(sink_.position() - out);
}
