#include "striptag/text/text_converter.h"

#include <algorithm>
#include <cstring>

#include "striptag/text/web_encoding.h"

namespace {

bool all_ascii(const unsigned char* p, std::size_t n) {
  unsigned char any = 0;
  for (std::size_t i = 0; i < n; ++i) any |= p[i];
  return any < 0x80;
}

}  // namespace

// Hands the decoded text to the tokenizer (of HTML or of XML).
class TextConversion::Feed : public Utf8Receiver {
 public:
  Feed(TextConversion* conversion, TextSink* sink) : conversion_(conversion), sink_(sink) {}
  void receive(const unsigned char* text, std::size_t length) override {
    if (conversion_->xml_)
      conversion_->xml_tokenizer_.feed(text, length, *sink_);
    else
      conversion_->tokenizer_.feed(text, length, *sink_);
  }

 private:
  TextConversion* conversion_;
  TextSink* sink_;
};

void TextConversion::fix_charset(const TextCharset& charset) {
  fixed_ = true;
  charset_ = charset;
  charset_.mark_length = 0;
}

void TextConversion::decode(const unsigned char* in, std::size_t length, TextSink& sink) {
  if (restart_) return;
  const bool watching = !fixed_;
  if (watching && ascii_) ascii_ = all_ascii(in, length);
  Feed feed(this, &sink);
  decoder_.decode(in, length, feed);
  if (watching && !guessing_) declared();
}

bool TextConversion::may_guess() const {
  const TextEncoding encoding = decoder_.encoding();
  return started_ && !xml_ && !restart_ && !guessing_ &&
         (encoding == TextEncoding::kUndeclared || encoding == TextEncoding::kUtf8 ||
          encoding == TextEncoding::kWindows1252);
}

void TextConversion::guess_from(const TextConversion& known) {
  *this = known;
  guessing_ = true;
  ascii_ = true;
  decoder_.resume();
  tokenizer_.resume_in_text();
  sink_.resume();
}

bool TextConversion::course(TextCourse* course) const {
  if (!started_ || xml_ || restart_ || decoder_.waiting()) return false;
  if (!tokenizer_.course(&course->tokenizer)) return false;
  course->separator = sink_.waiting();
  course->encoding = decoder_.encoding();
  course->legacy_name = charset_.legacy_name;
  course->fixed = fixed_;
  return true;
}

void TextConversion::take_over(const TextConversion& guess) {
  const bool ascii = ascii_ && guess.ascii_;
  const bool stray = decoder_.stray();
  *this = guess;
  guessing_ = false;
  ascii_ = ascii;
  decoder_.add_stray(stray);
  // A declaration the guess found is acted on as at the end of a block.
  if (!fixed_) declared();
}

void TextConversion::declared() {
  TextCharset wanted;
  if (!tokenizer_.declared(&wanted)) return;
  fixed_ = true;  // the first declaration decides
  if (same_charset(wanted, charset_)) return;
  WebEncoding legacy = WebEncoding::kUtf8;
  if (wanted.encoding == TextEncoding::kLegacy &&
      (wanted.legacy_name == nullptr || !web_encoding_named(wanted.legacy_name, &legacy)))
    return;  // a set not known changes nothing
  // ASCII reads alike in every set that may be declared but ISO-2022-JP
  // (its escapes) and the replacement encoding (no text at all).
  const bool ascii_alike = legacy != WebEncoding::kIso2022Jp && legacy != WebEncoding::kReplacement;
  if (charset_.encoding == TextEncoding::kUndeclared && wanted.encoding == TextEncoding::kUtf8 &&
      !decoder_.stray()) {
    decoder_.declare_utf8();
  } else if (ascii_ && !decoder_.waiting() && ascii_alike) {
    decoder_.start(wanted);
  } else {
    restart_ = true;
    restart_charset_ = wanted;
    return;
  }
  charset_.encoding = wanted.encoding;
  charset_.legacy_name = wanted.legacy_name;
}

void TextConversion::start(TextSink& sink) {
  started_ = true;
  if (xml_) {
    // An XML file's character set is certain from its head.
    charset_ = detect_xml_charset(head_, head_length_);
    fixed_ = true;
  } else if (!fixed_) {
    charset_ = detect_charset(head_, head_length_);
  }
  decoder_.start(charset_);
  if (decoder_.encoding() != charset_.encoding) {
    // A set not decoded here is read as an undeclared page.
    charset_.encoding = decoder_.encoding();
    charset_.legacy_name = nullptr;
  }
  // A byte-order mark makes the set certain; else a meta element may
  // still declare one.
  if (charset_.mark_length != 0) fixed_ = true;
  tokenizer_.watch_charset(!fixed_);
  decode(head_ + charset_.mark_length, head_length_ - charset_.mark_length, sink);
}

std::size_t TextConversion::convert(const unsigned char* block, std::size_t length,
                                    unsigned char* out) {
  sink_.begin(out);
  if (restart_) return 0;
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
  if (restart_) return 0;
  Feed feed(this, &sink_);
  decoder_.finish(feed);
  if (xml_)
    xml_tokenizer_.finish(sink_);
  else
    tokenizer_.finish(sink_);
  return static_cast<std::size_t>(sink_.position() - out);
}
