// The encodings of the sift programs' files: a byte-order mark at the start
// of a file says UTF-8 or UTF-16 (little or big endian); any other file is
// bytes. UTF-16 text is turned into UTF-8 as it is read, so that the line
// and record rules, written for bytes, apply to it unchanged, and turned
// back into UTF-16 as it is written.
#ifndef SIFT_TEXT_ENCODING_H_
#define SIFT_TEXT_ENCODING_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

enum class TextEncoding {
  kBytes,    ///< no byte-order mark: bytes of the system's code page
  kUtf8,     ///< EF BB BF, then UTF-8
  kUtf16Le,  ///< FF FE, then little-endian UTF-16
  kUtf16Be,  ///< FE FF, then big-endian UTF-16
};

/// The encoding that the first `size` bytes of a file at `data` announce.
TextEncoding encoding_of(const char* data, std::size_t size);

/// The byte-order mark of `encoding` (empty for kBytes).
std::string_view byte_order_mark(TextEncoding encoding);

inline bool is_utf16(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
}

/// Reads the UTF-16 text of a file, after its byte-order mark, as UTF-8, in
/// blocks of fixed size. A surrogate without its partner is written as the
/// three-byte form of its own value (not valid UTF-8, but kept: the
/// encoder makes the same unit of it again), so that no unit of the input
/// is lost. A file of odd length leaves its last byte over: odd_byte()
/// gives it once the text has ended.
class Utf16Decoder {
 public:
  /// `first` holds the `size` bytes of the file already read after the
  /// mark; the rest comes from `file`.
  Utf16Decoder(std::FILE* file, bool big_endian, const char* first, std::size_t size);

  /// Writes at most `room` (at least 4) bytes of UTF-8 to `out`; 0 only at
  /// the end of the text or after a failed read (failed() tells).
  std::size_t read(char* out, std::size_t room);

  bool failed() const { return failed_; }

  /// The last byte of a file of odd length, after read() has returned 0;
  /// -1 when there is none.
  int odd_byte() const { return odd_byte_; }

 private:
  // Brings at least two bytes to raw_ when the file has them.
  bool fill();

  std::FILE* file_;
  bool big_endian_;
  std::vector<unsigned char> raw_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;  // the file has no more bytes
  bool failed_ = false;
  int odd_byte_ = -1;
};

/// Turns the UTF-8 a sift program writes back into UTF-16, every LF into
/// the platform's line end (the output is written in binary mode). A
/// sequence cut by the end of a piece waits for the next one. A byte that
/// begins no sequence (a string typed in another code page) is taken as
/// the character of the same number.
class Utf16Encoder {
 public:
  explicit Utf16Encoder(bool big_endian) : big_endian_(big_endian) {}

  /// Appends the UTF-16 of the `size` bytes at `data` to `*out`; with
  /// `last`, a sequence left unfinished at the end is written too. `*out`
  /// grows by at most 4 bytes for each byte of input, plus 8.
  void encode(const char* data, std::size_t size, bool last, std::string* out);

 private:
  void unit(unsigned value, std::string* out) const;
  void code_point(unsigned value, std::string* out) const;

  bool big_endian_;
  unsigned char pending_[4] = {};
  std::size_t pending_size_ = 0;
};

/// The UTF-8 sequence length that the lead byte `b` announces and whether
/// the `size` bytes at `p` begin a well-formed sequence of it (surrogates
/// in their three-byte form included): its length, or 0 when they do not,
/// or -1 when they are the start of one cut off by the end.
int utf8_sequence(const unsigned char* p, std::size_t size);

#endif  // SIFT_TEXT_ENCODING_H_
