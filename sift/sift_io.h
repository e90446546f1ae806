// Text input and output of the sift programs: whole lines of any length
// with CR LF read as one line end, limited pieces for the string files, the
// output and the error-stream notices written in blocks, and the "_tmp"
// output name.
#ifndef SIFT_SIFT_IO_H_
#define SIFT_SIFT_IO_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sift/text_encoding.h"
#include "sift/write_behind.h"

/// Reads a file opened in binary mode line by line, as text mode reads it
/// on Windows: a CR LF pair becomes one LF, a lone CR is data. A line is
/// returned whole, however long. The file is read in blocks of kBlockSize
/// bytes into a block of twice that size, where the lines are handed out
/// in place; only a line longer than the block is gathered in a string,
/// which grows with the longest such line.
///
/// A byte-order mark at the start of the file is no part of its text:
/// encoding() tells which it was. UTF-16 text is handed out as UTF-8 (see
/// Utf16Decoder); a file without a mark is read as the bytes it holds.
class LineReader {
 public:
  enum Status { kLine, kEnd, kError };

  static constexpr std::size_t kBlockSize = 1 << 16;

  explicit LineReader(std::FILE* file);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Replaces `*line` with the next line, its LF kept when it has one (the
  /// last line of a file may have none). kEnd when no character is left;
  /// kError when the file cannot be read (a partly read line is dropped).
  Status next(std::string* line);

  /// The same, handing out the line where it lies: `*data` and `*size`
  /// describe it, LF included. The caller may change its bytes; they stay
  /// valid until the next call.
  Status next_in_place(char** data, std::size_t* size);

  /// The encoding the file's byte-order mark announces; reads the first
  /// block when nothing has been read yet.
  TextEncoding encoding();

  /// After the end of a UTF-16 file of odd length: its last byte, which is
  /// no part of the text; -1 otherwise.
  int odd_byte() const { return decoder_ ? decoder_->odd_byte() : -1; }

 private:
  // Moves the unfinished line to the front of the block and reads more
  // after it; false at the end of the file or after a read error.
  bool refill();
  // Gathers a line longer than the block in long_line_.
  Status next_long(char** data, std::size_t* size);
  // Reads up to kBlockSize bytes of text to `to` (the first read takes the
  // byte-order mark off); 0 at the end or on a failed read.
  std::size_t read_text(char* to);
  bool read_failed() const {
    return decoder_ ? decoder_->failed() : std::ferror(file_) != 0;
  }

  std::FILE* file_;
  std::vector<char> block_;
  std::size_t pos_ = 0;   // start of the next line
  std::size_t scan_ = 0;  // no LF lies between pos_ and scan_
  std::size_t len_ = 0;   // bytes of the block that hold data
  bool error_ = false;
  std::string long_line_;
  bool started_ = false;
  TextEncoding encoding_ = TextEncoding::kBytes;
  std::unique_ptr<Utf16Decoder> decoder_;
};

/// Collects the output of a sift program and writes it to `file` in whole
/// blocks of kBlockSize bytes (the last one shorter), so that the file
/// receives few, large writes whatever the length of the records; after
/// write_on_thread, in blocks of kBehindSize written on a thread of their
/// own. begin_text writes the text in the encoding of the input.
class BlockWriter {
 public:
  static constexpr std::size_t kBlockSize = 1 << 16;
  static constexpr std::size_t kBehindSize = 1 << 19;

  explicit BlockWriter(std::FILE* file);
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  void append(const char* data, std::size_t n) {
    if (n <= block_.size() - used_) {
      std::memcpy(block_.data() + used_, data, n);
      used_ += n;
    } else {
      append_across(data, n);
    }
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  void push_back(char c) { append(&c, 1); }

  /// Starts the output with the byte-order mark of `encoding`; with UTF-16
  /// every block is then written as UTF-16 (Utf16Encoder: `file` must be in
  /// binary mode). Called before anything is appended.
  void begin_text(TextEncoding encoding);

  /// From now on the blocks are written by a WriteBehind, the record loop
  /// filling one while the other is written (memory: two blocks of
  /// kBehindSize). With `empty_first` the file still holds the bytes of an
  /// earlier output (create_sift_output's `to_empty`): the writing thread
  /// empties it first and, as the system writes such a file out when it is
  /// closed, starts that write-out as the text comes. A failed write shows
  /// in failed() at the next block; flush() waits for every write. Called
  /// after begin_text, before anything is appended.
  void write_on_thread(bool empty_first);

  /// Writes what the block holds, then `last_byte` as it is unless it is
  /// -1 (the odd last byte of a UTF-16 input). The text ends here. False
  /// when this or an earlier write failed; after a failure nothing more is
  /// written.
  bool flush(int last_byte = -1);
  /// True once a write has failed.
  bool failed() const { return failed_; }

 private:
  void append_across(const char* data, std::size_t n);
  // Hands the block over (behind) or writes it (write_out).
  void write_block(bool last = false);
  // Encodes and writes `size` bytes; false when the write failed. On the
  // writing thread after write_on_thread.
  bool write_out(const char* data, std::size_t size, bool last);

  std::FILE* file_;
  std::vector<char> block_;
  std::size_t used_ = 0;
  bool failed_ = false;
  std::unique_ptr<Utf16Encoder> encoder_;
  std::string encoded_;  // a block as UTF-16 (the mark before the first)
  // Written on a thread: the block being written while block_ fills.
  std::vector<char> spare_;
  WriteBehind behind_;
  bool behind_started_ = false;
  // The write-out started early (an emptied file): bytes written, and
  // where the write-out not yet started begins.
  bool write_out_early_ = false;
  std::uint64_t written_ = 0;
  std::uint64_t out_from_ = 0;
};

/// Queues `times` copies of the `n` bytes at `text` for the error stream.
/// The notices are written together by flush_notices, which the console
/// writes of the sift programs (and their failure exits) call first, so
/// that the bytes and their order on a terminal or file shared with
/// standard output stay those of one write per notice; a full queue is
/// written at once.
void queue_notice(const char* text, std::size_t n, std::size_t times = 1);

/// Writes the queued notices to the error stream, standard output flushed
/// first, as it is before every write to the error stream.
void flush_notices();

/// Reads `file` as a line-oriented C reader with a buffer of `limit` + 1
/// bytes does: every line (CR LF folded, LF kept) is cut into pieces of at
/// most `limit` characters, and `take` receives each piece in order until
/// it returns false. Returns false on a read error. A byte-order mark is
/// no part of the first line; a UTF-16 file comes as UTF-8, its pieces cut
/// between characters (at most `limit` bytes each).
bool for_each_piece(std::FILE* file, std::size_t limit,
                    const std::function<bool(const std::string&)>& take);

/// The text of a line without its LF.
inline std::size_t text_length(const std::string& line) {
  return (!line.empty() && line.back() == '\n') ? line.size() - 1 : line.size();
}

/// The output path for the absolute input path `input`: drive, directory
/// and base name with "_tmp" appended, then the extension when it begins
/// with '.'.
std::string sift_output_name(const std::string& input);

/// True when the command line asks for the help pages: fewer than two
/// items after the program name, a '?' as the first or second character
/// of the first one, or a first one that reads exactly "--help".
bool is_help_request(int argc, char** argv);

/// True when the first item after the program name reads exactly
/// "--version".
bool is_version_request(int argc, char** argv);

/// Writes "<program> <version>" and a line end to standard output; returns
/// the exit code: 0, or 1 when standard output could not take the line.
int print_version_line(const char* program, const char* version);

/// The entry of a sift program: orders the console streams, answers
/// "--version" ("<program> <version>") and the help request (`show_help`
/// ends the process), then runs `sift` with the run set up
/// (begin_sift_run). A line of the input larger than memory ends the
/// process through exit_out_of_memory with the input `sift` has named.
int run_sift_program(int argc, char** argv, const char* program, const char* version,
                     void (*show_help)(), int (*sift)(int, char**, std::string* input));

/// Makes failed writes of the program plain failures (no SIGPIPE or
/// SIGXFSZ) and routes the interrupt signals to a flag that
/// check_interrupt() reads. Called once, after the help pages.
void begin_sift_run();

/// Opens the input named by `arg` (made an absolute path into `*path`) as
/// evidence is read (read-only, never blocking, a regular file only) and
/// reports it ("\nInput opened %s"); when it cannot be opened, reports that
/// and ends the process with 1.
std::FILE* open_sift_input(const char* arg, std::string* path);

/// Opens a list file (field or strings file) that exists at `path` and hands
/// it to `read`; false when it cannot be opened or read.
bool read_list_file(const std::string& path, const std::function<bool(std::FILE*)>& read);

/// Creates the "_tmp" output beside `input` (its path into `*path`) in text
/// mode (binary for a UTF-16 `encoding`, whose writer makes the line ends),
/// replacing whatever stands at that name without writing through it
/// (a link to the input included), and reports it ("\nOutput file  %s\n\n");
/// when it cannot be created, reports that and ends the process with 1.
/// Until finish_sift_run, every failure exit below removes it again. The
/// stream has no buffer of its own (BlockWriter writes whole blocks).
/// With `to_empty`, a file of a single name reused in place may keep its
/// old bytes for now (`*to_empty` says so): BlockWriter::write_on_thread
/// empties it; a failure exit before that empties it before removing it.
std::FILE* create_sift_output(const std::string& input, std::string* path,
                              TextEncoding encoding = TextEncoding::kBytes,
                              bool* to_empty = nullptr);

/// Ends the process with 1 when an interrupt signal has arrived, removing
/// the unfinished output.
void check_interrupt();

/// End the process with 1 after a failed read of the input, a failed write
/// of the output, or an allocation that failed while reading `input`,
/// naming the file on the error stream. An output already created is
/// incomplete: it is removed and named on standard output ("\nIncomplete
/// output file %s removed").
[[noreturn]] void exit_read_failed(const std::string& path);
[[noreturn]] void exit_write_failed(const std::string& path);
[[noreturn]] void exit_out_of_memory(const std::string& input);

/// Closes the input and the output (checking the output's last write) and
/// checks that standard output took every line. Returns the exit code: 0,
/// or 1 after a message on the error stream when standard output failed.
int finish_sift_run(std::FILE* in, std::FILE* out, const std::string& output);

#endif  // SIFT_SIFT_IO_H_
