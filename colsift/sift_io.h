// Text input and output of the sift programs: whole lines of any length
// with CR LF read as one line end, limited pieces for the string files, and
// the "_tmp" output name.
#ifndef COLSIFT_SIFT_IO_H_
#define COLSIFT_SIFT_IO_H_

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

/// Reads a file opened in binary mode line by line, as text mode reads it
/// on Windows: a CR LF pair becomes one LF, a lone CR is data. A line is
/// returned whole, however long; the buffer grows only with the longest
/// line.
class LineReader {
 public:
  enum Status { kLine, kEnd, kError };

  explicit LineReader(std::FILE* file);
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Replaces `*line` with the next line, its LF kept when it has one (the
  /// last line of a file may have none). kEnd when no character is left;
  /// kError when the file cannot be read (a partly read line is dropped).
  Status next(std::string* line);

 private:
  bool fill();

  std::FILE* file_;
  std::vector<char> block_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool error_ = false;
};

/// Reads `file` as a line-oriented C reader with a buffer of `limit` + 1
/// bytes does: every line (CR LF folded, LF kept) is cut into pieces of at
/// most `limit` characters, and `take` receives each piece in order until
/// it returns false. Returns false on a read error.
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

/// Writes all of `data`; false when the stream reports a failure.
bool write_all(std::FILE* file, const std::string& data);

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
/// mode, replacing whatever stands at that name without writing through it
/// (a link to the input included), and reports it ("\nOutput file  %s\n\n");
/// when it cannot be created, reports that and ends the process with 1.
/// Until finish_sift_run, every failure exit below removes it again.
std::FILE* create_sift_output(const std::string& input, std::string* path);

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

#endif  // COLSIFT_SIFT_IO_H_
