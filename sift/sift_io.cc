#include "sift/sift_io.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/charset.h"
#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/path.h"
#include "sift/write_behind.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

// The output while it is being written; removed by the failure exits.
std::FILE* open_output = nullptr;
std::string open_output_path;
// It still holds the bytes of an earlier output, and no writer has taken
// over the emptying.
bool open_output_to_empty = false;

// The notices queued for the error stream (queue_notice).
char notice_block[1 << 16];
std::size_t notice_used = 0;

// An output that cannot be finished must not pass for a result: it is
// removed, and standard output says so.
void discard_output() {
  flush_notices();
  // The writing thread ends first (emptying the file if it was to), so
  // that nothing writes to the stream once it is closed.
  WriteBehind::stop_active();
  if (open_output != nullptr) {
    // Old bytes must not pass for this run's output, should the removal
    // fail.
    if (open_output_to_empty) platform::empty_output(open_output);
    std::fclose(open_output);
  }
  open_output = nullptr;
  open_output_to_empty = false;
  if (open_output_path.empty()) return;
  if (platform::remove_file(open_output_path))
    std::printf("\nIncomplete output file %s removed",
                platform::console_text(open_output_path).c_str());
  else
    std::printf("\nIncomplete output file %s could not be removed",
                platform::console_text(open_output_path).c_str());
  open_output_path.clear();
  std::fflush(stdout);
}

}  // namespace

LineReader::LineReader(std::FILE* file) : file_(file), block_(2 * kBlockSize) {}

bool LineReader::refill() {
  if (error_) return false;
  if (pos_ > 0) {
    std::memmove(block_.data(), block_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    scan_ -= pos_;
    pos_ = 0;
  }
  const std::size_t n = read_text(block_.data() + len_);
  if (n == 0) {
    if (read_failed()) error_ = true;
    return false;
  }
  len_ += n;
  return true;
}

std::size_t LineReader::read_text(char* to) {
  if (decoder_) return decoder_->read(to, kBlockSize);
  const std::size_t n = std::fread(to, 1, kBlockSize, file_);
  if (started_) return n;
  started_ = true;
  encoding_ = encoding_of(to, n);
  const std::size_t mark = byte_order_mark(encoding_).size();
  if (is_utf16(encoding_)) {
    decoder_.reset(new Utf16Decoder(file_, encoding_ == TextEncoding::kUtf16Be, to + mark,
                                    n - mark));
    return decoder_->read(to, kBlockSize);
  }
  if (mark > 0) std::memmove(to, to + mark, n - mark);
  return n - mark;
}

TextEncoding LineReader::encoding() {
  if (!started_ && pos_ == len_) refill();
  return encoding_;
}

LineReader::Status LineReader::next_in_place(char** data, std::size_t* size) {
  for (;;) {
    if (scan_ < len_) {
      char* const block = block_.data();
      const void* lf = std::memchr(block + scan_, '\n', len_ - scan_);
      if (lf != nullptr) {
        const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(lf) - block) + 1;
        char* const start = block + pos_;
        std::size_t n = end - pos_;
        pos_ = scan_ = end;
        // CR LF is one line end: the LF moves onto the CR.
        if (n >= 2 && start[n - 2] == '\r') {
          start[n - 2] = '\n';
          --n;
        }
        *data = start;
        *size = n;
        return kLine;
      }
      scan_ = len_;
    }
    // The unfinished line fills more than one read: it is gathered apart,
    // so that every read still has a whole block of room.
    if (len_ - pos_ > kBlockSize) return next_long(data, size);
    if (!refill()) {
      if (error_) return kError;
      if (pos_ == len_) return kEnd;
      *data = block_.data() + pos_;
      *size = len_ - pos_;
      pos_ = scan_ = len_;
      return kLine;
    }
  }
}

LineReader::Status LineReader::next_long(char** data, std::size_t* size) {
  long_line_.assign(block_.data() + pos_, len_ - pos_);
  pos_ = scan_ = len_ = 0;
  for (;;) {
    const std::size_t n = read_text(block_.data());
    if (n == 0) {
      if (read_failed()) {
        error_ = true;
        return kError;
      }
      break;  // the last line of the file, without a line end
    }
    const void* lf = std::memchr(block_.data(), '\n', n);
    if (lf == nullptr) {
      long_line_.append(block_.data(), n);
      continue;
    }
    const std::size_t end =
        static_cast<std::size_t>(static_cast<const char*>(lf) - block_.data()) + 1;
    long_line_.append(block_.data(), end);
    pos_ = scan_ = end;
    len_ = n;
    // CR LF is one line end; the CR may have come with the previous block.
    const std::size_t length = long_line_.size();
    if (length >= 2 && long_line_[length - 2] == '\r') long_line_.erase(length - 2, 1);
    break;
  }
  *data = &long_line_[0];
  *size = long_line_.size();
  return kLine;
}

LineReader::Status LineReader::next(std::string* line) {
  char* data = nullptr;
  std::size_t size = 0;
  const Status status = next_in_place(&data, &size);
  if (status == kLine)
    line->assign(data, size);
  else
    line->clear();
  return status;
}

BlockWriter::BlockWriter(std::FILE* file) : file_(file), block_(kBlockSize) {}

void BlockWriter::append_across(const char* data, std::size_t n) {
  while (n > 0) {
    const std::size_t k = std::min(n, block_.size() - used_);
    std::memcpy(block_.data() + used_, data, k);
    used_ += k;
    data += k;
    n -= k;
    if (used_ == block_.size()) write_block();
  }
}

void BlockWriter::write_block(bool last) {
  if (behind_started_) {
    if (!behind_.put(block_.data(), used_, last)) failed_ = true;
    block_.swap(spare_);  // filled while the other is written
  } else if (!failed_ && !write_out(block_.data(), used_, last)) {
    failed_ = true;
  }
  used_ = 0;
}

bool BlockWriter::write_out(const char* data, std::size_t size, bool last) {
  if (encoder_) {
    encoder_->encode(data, size, last, &encoded_);
    data = encoded_.data();
    size = encoded_.size();
  }
  const bool ok = size == 0 || (std::fwrite(data, 1, size, file_) == size && !std::ferror(file_));
  encoded_.clear();
  if (!ok || !write_out_early_) return ok;
  // A file emptied and written again is written out to disk when it is
  // closed, and the close waits for that: the write-out is started a few
  // megabytes at a time instead, in whole 64 KiB pieces.
  constexpr std::uint64_t kStep = 4u << 20;
  constexpr std::uint64_t kPiece = 64u << 10;
  written_ += size;
  if (written_ - out_from_ >= kStep) {
    const std::uint64_t to = written_ / kPiece * kPiece;
    platform::start_write_out(file_, out_from_, to - out_from_);
    out_from_ = to;
  }
  return true;
}

void BlockWriter::write_on_thread(bool empty_first) {
  block_.resize(kBehindSize);
  spare_.resize(kBehindSize);
  if (encoder_) encoded_.reserve(4 * kBehindSize + 16);
  write_out_early_ = empty_first;
  behind_.start([this](const char* data, std::size_t size,
                       bool last) { return write_out(data, size, last); },
                file_, empty_first);
  behind_started_ = true;
  if (empty_first) open_output_to_empty = false;  // the writing thread empties it
}

void BlockWriter::begin_text(TextEncoding encoding) {
  const std::string_view mark = byte_order_mark(encoding);
  if (!is_utf16(encoding)) {
    if (!mark.empty()) append(mark);
    return;
  }
  encoder_.reset(new Utf16Encoder(encoding == TextEncoding::kUtf16Be));
  // Room for the longest encoding of a block, so that it never grows.
  encoded_.reserve(4 * kBlockSize + 16);
  encoded_.assign(mark.data(), mark.size());
}

bool BlockWriter::flush(int last_byte) {
  write_block(true);
  if (behind_started_ && !behind_.finish()) failed_ = true;
  behind_started_ = false;
  if (last_byte >= 0 && !failed_) {
    const char byte = static_cast<char>(last_byte);
    if (std::fwrite(&byte, 1, 1, file_) != 1 || std::ferror(file_)) failed_ = true;
  }
  return !failed_;
}

void queue_notice(const char* text, std::size_t n, std::size_t times) {
  for (; times > 0; --times) {
    if (n > sizeof notice_block - notice_used) flush_notices();
    if (n > sizeof notice_block) {
      std::fflush(stdout);
      std::fwrite(text, 1, n, stderr);
      continue;
    }
    std::memcpy(notice_block + notice_used, text, n);
    notice_used += n;
  }
}

void flush_notices() {
  if (notice_used == 0) return;
  std::fflush(stdout);
  std::fwrite(notice_block, 1, notice_used, stderr);
  notice_used = 0;
}

bool for_each_piece(std::FILE* file, std::size_t limit,
                    const std::function<bool(const std::string&)>& take) {
  LineReader reader(file);
  const bool utf16 = is_utf16(reader.encoding());
  std::string line;
  for (;;) {
    switch (reader.next(&line)) {
      case LineReader::kEnd:
        return true;
      case LineReader::kError:
        return false;
      case LineReader::kLine:
        break;
    }
    for (std::size_t at = 0, n = 0; at < line.size(); at += n) {
      n = std::min(limit, line.size() - at);
      // UTF-16 text comes as UTF-8: no piece ends inside a character.
      while (utf16 && at + n < line.size() && n > 1 &&
             (static_cast<unsigned char>(line[at + n]) & 0xC0) == 0x80)
        --n;
      if (!take(line.substr(at, n))) return true;
    }
  }
}

std::string sift_output_name(const std::string& input) {
  const platform::PathParts parts = platform::split_path(input);
  std::string out = parts.drive + parts.dir + parts.name + "_tmp";
  if (!parts.ext.empty() && parts.ext[0] == '.') out += parts.ext;
  return out;
}

bool is_help_request(int argc, char** argv) {
  return argc < 3 || argv[1][0] == '?' || (argv[1][0] != '\0' && argv[1][1] == '?') ||
         std::strcmp(argv[1], "--help") == 0;
}

bool is_version_request(int argc, char** argv) {
  return argc >= 2 && std::strcmp(argv[1], "--version") == 0;
}

int print_version_line(const char* program, const char* version) {
  std::printf("%s %s\n", program, version);
  if (std::fflush(stdout) == 0) return 0;
  std::fputs("\nCan't write standard output\n", stderr);
  return 1;
}

void begin_sift_run() {
  platform::make_write_signals_failures();
  platform::install_interrupt_handler(&interrupted);
}

std::FILE* open_sift_input(const char* arg, std::string* path) {
  *path = platform::full_path(arg);
  std::FILE* in = platform::open_input(*path);
  if (in == nullptr) {
    std::fputs("\ncan't open input file", stdout);
    std::exit(1);
  }
  std::printf("\nInput opened %s", platform::console_text(*path).c_str());
  return in;
}

bool read_list_file(const std::string& path, const std::function<bool(std::FILE*)>& read) {
  std::FILE* file = platform::open_input(path);
  if (file == nullptr) return false;
  const bool ok = read(file);
  std::fclose(file);
  return ok;
}

std::FILE* create_sift_output(const std::string& input, std::string* path,
                              TextEncoding encoding, bool* to_empty) {
  *path = sift_output_name(input);
  // Text mode: the platform's own line end (the UTF-16 writer makes its own).
  bool existed = false;
  std::FILE* out = platform::create_output(*path, !is_utf16(encoding), &existed, to_empty);
  if (out == nullptr) {
    std::printf("nCan't create/open output filename %s", platform::console_text(*path).c_str());
    std::exit(1);
  }
  // The writer hands over whole blocks: a stream buffer would only copy
  // them once more.
  std::setvbuf(out, nullptr, _IONBF, 0);
  open_output = out;
  open_output_path = *path;
  open_output_to_empty = to_empty != nullptr && *to_empty;
  std::printf("\nOutput file  %s\n\n", platform::console_text(*path).c_str());
  return out;
}

void check_interrupt() {
  if (interrupted == 0) return;
  flush_notices();
  std::fflush(stdout);
  std::fputs("\nInterrupted\n", stderr);
  discard_output();
  std::exit(1);
}

void exit_read_failed(const std::string& path) {
  flush_notices();
  std::fflush(stdout);
  std::fprintf(stderr, "\nError reading input file %s\n", platform::console_text(path).c_str());
  discard_output();
  std::exit(1);
}

void exit_write_failed(const std::string& path) {
  flush_notices();
  std::fflush(stdout);
  std::fprintf(stderr, "\nError writing output file %s\n", platform::console_text(path).c_str());
  discard_output();
  std::exit(1);
}

void exit_out_of_memory(const std::string& input) {
  flush_notices();
  std::fflush(stdout);
  std::fprintf(stderr, "\nNot enough memory for a line of input file %s\n",
               platform::console_text(input).c_str());
  discard_output();
  std::exit(1);
}

int finish_sift_run(std::FILE* in, std::FILE* out, const std::string& output) {
  flush_notices();
  std::fclose(in);
  open_output = nullptr;  // closed here, with its last write checked
  if (open_output_to_empty && !platform::empty_output(out)) {
    std::fclose(out);
    exit_write_failed(output);
  }
  open_output_to_empty = false;
  if (std::fclose(out) != 0) exit_write_failed(output);
  open_output_path.clear();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("\nCan't write standard output\n", stderr);
    return 1;
  }
  return 0;
}

int run_sift_program(int given_argc, char** given_argv, const char* program, const char* version,
                     void (*show_help)(), int (*sift)(int, char**, std::string* input)) {
  // Every argument as UTF-8: file names outside the ANSI code page open,
  // and search strings match UTF-8 text as they are.
  platform::Utf8Arguments utf8(given_argc, given_argv);
  const int argc = utf8.argc();
  char** argv = utf8.argv();
  platform::order_console_streams();
  if (is_version_request(argc, argv)) return print_version_line(program, version);
  if (is_help_request(argc, argv)) show_help();
  begin_sift_run();
  std::string input;
  try {
    return sift(argc, argv, &input);
  } catch (const std::bad_alloc&) {
    // A line larger than memory (a disk image named as the input).
    exit_out_of_memory(input);
  }
}
