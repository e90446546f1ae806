/*
 * Gives the sift programs their whole run: an entry that answers "--version" and help, line
 * reading of any length with CR LF folded, the "_tmp" output, and exits for failures. An output
 * created by create_sift_output is recorded in open_output and open_output_path until
 * finish_sift_run closes it. Until then, every failure exit (interrupt, read, write, memory) goes
 * through discard_output, which closes and deletes the unfinished file. The interrupt flag is set
 * by the handler that begin_sift_run installs, and it is seen only where the program calls
 * check_interrupt.
 */
#include "colsift/sift_io.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "platform/console.h"
#include "platform/file_io.h"
#include "platform/path.h"

namespace {

// 65536 bytes per fread; a longer line is built up across several blocks.
constexpr std::size_t kBlockSize = 1 << 16;

// Written by the interrupt handler, so it is volatile sig_atomic_t.
volatile std::sig_atomic_t interrupted = 0;

// The output while it is being written; removed by the failure exits.
std::FILE* open_output = nullptr;
// Empty means no output exists, so there is nothing to remove.
std::string open_output_path;

// An output that cannot be finished must not pass for a result: it is
// removed, and standard output says so.
void discard_output() {
  // The stream is closed before the file is removed, so no handle stays open on it.
  if (open_output != nullptr) std::fclose(open_output);
  open_output = nullptr;
  // No output was created yet, so nothing is said.
  if (open_output_path.empty()) return;
  if (platform::remove_file(open_output_path))
    std::printf("\nIncomplete output file %s removed", open_output_path.c_str());
  else
    std::printf("\nIncomplete output file %s could not be removed", open_output_path.c_str());
  open_output_path.clear();
  std::fflush(stdout);
}

}  // namespace

// The block is allocated once at its full size; only the caller's string grows with long lines.
LineReader::LineReader(std::FILE* file) : file_(file), block_(kBlockSize) {}

bool LineReader::fill() {
  if (error_) return false;
  len_ = std::fread(block_.data(), 1, block_.size(), file_);
  pos_ = 0;
  // A zero read without ferror is end of file; error_ is sticky, so later fills fail at once.
  if (len_ == 0 && std::ferror(file_)) error_ = true;
  return len_ > 0;
}

LineReader::Status LineReader::next(std::string* line) {
  line->clear();
  for (;;) {
    // Refills only once the block is used up.
    if (pos_ == len_ && !fill()) {
      if (error_) return kError;
      // A last line without LF comes back as kLine; the next call then finds it empty and returns
      // kEnd.
      return line->empty() ? kEnd : kLine;
    }
    const char* start = block_.data() + pos_;
    // Searches only the unread rest of the block.
    const void* lf = std::memchr(start, '\n', len_ - pos_);
    if (lf == nullptr) {
      line->append(start, len_ - pos_);
      pos_ = len_;
      continue;
    }
    // n counts the LF, so it is kept in the line.
    const std::size_t n = static_cast<const char*>(lf) - start + 1;
    line->append(start, n);
    pos_ += n;
    // CR LF is one line end; the CR may have come with the previous block.
    const std::size_t size = line->size();
    // Only the CR right before the final LF goes: "a\r\r\n" becomes "a\r\n".
    if (size >= 2 && (*line)[size - 2] == '\r') line->erase(size - 2, 1);
    return kLine;
  }
}

bool for_each_piece(std::FILE* file, std::size_t limit,
                    const std::function<bool(const std::string&)>& take) {
  LineReader reader(file);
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
    // With limit 4, "abcdefg\n" gives "abcd" and then "efg\n".
    for (std::size_t at = 0; at < line.size(); at += limit) {
      // Being told to stop is not a failure.
      if (!take(line.substr(at, limit))) return true;
    }
  }
}

std::string sift_output_name(const std::string& input) {
  const platform::PathParts parts = platform::split_path(input);
  std::string out = parts.drive + parts.dir + parts.name + "_tmp";
  // "/cases/list.txt" becomes "/cases/list_tmp.txt".
  if (!parts.ext.empty() && parts.ext[0] == '.') out += parts.ext;
  return out;
}

bool write_all(std::FILE* file, const std::string& data) {
  return std::fwrite(data.data(), 1, data.size(), file) == data.size() && !std::ferror(file);
}

bool is_help_request(int argc, char** argv) {
  // argc < 3 is tested first, so argv[1] is read only when it exists; the '\0' test keeps
  // argv[1][1] inside the string.
  return argc < 3 || argv[1][0] == '?' || (argv[1][0] != '\0' && argv[1][1] == '?') ||
         std::strcmp(argv[1], "--help") == 0;
}

bool is_version_request(int argc, char** argv) {
  return argc >= 2 && std::strcmp(argv[1], "--version") == 0;
}

int print_version_line(const char* program, const char* version) {
  std::printf("%s %s\n", program, version);
  // The flush result shows whether the line really reached standard output.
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
    // Nothing has been created yet, so a plain exit is enough.
    std::exit(1);
  }
  std::printf("\nInput opened %s", path->c_str());
  return in;
}

bool read_list_file(const std::string& path, const std::function<bool(std::FILE*)>& read) {
  std::FILE* file = platform::open_input(path);
  if (file == nullptr) return false;
  const bool ok = read(file);
  // The file is closed whatever read returns.
  std::fclose(file);
  return ok;
}

std::FILE* create_sift_output(const std::string& input, std::string* path) {
  *path = sift_output_name(input);
  // Text mode: the platform's own line end.
  bool existed = false;
  std::FILE* out = platform::create_output(*path, true, &existed);
  if (out == nullptr) {
    std::printf("nCan't create/open output filename %s", path->c_str());
    std::exit(1);
  }
  // Recorded so that the failure exits can remove it.
  open_output = out;
  open_output_path = *path;
  std::printf("\nOutput file  %s\n\n", path->c_str());
  return out;
}

void check_interrupt() {
  if (interrupted == 0) return;
  // Standard output is flushed before the error message, so messages appear in the order they were
  // made.
  std::fflush(stdout);
  std::fputs("\nInterrupted\n", stderr);
  discard_output();
  std::exit(1);
}

void exit_read_failed(const std::string& path) {
  std::fflush(stdout);
  std::fprintf(stderr, "\nError reading input file %s\n", path.c_str());
  discard_output();
  std::exit(1);
}

void exit_write_failed(const std::string& path) {
  std::fflush(stdout);
  std::fprintf(stderr, "\nError writing output file %s\n", path.c_str());
  discard_output();
  std::exit(1);
}

void exit_out_of_memory(const std::string& input) {
  std::fflush(stdout);
  std::fprintf(stderr, "\nNot enough memory for a line of input file %s\n", input.c_str());
  discard_output();
  std::exit(1);
}

int finish_sift_run(std::FILE* in, std::FILE* out, const std::string& output) {
  std::fclose(in);
  // Cleared first, so that exit_write_failed does not close the stream twice; the path stays set,
  // so a file whose last write failed is still removed.
  open_output = nullptr;  // closed here, with its last write checked
  if (std::fclose(out) != 0) exit_write_failed(output);
  // From here on the output counts as finished and is kept.
  open_output_path.clear();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("\nCan't write standard output\n", stderr);
    return 1;
  }
  return 0;
}

int run_sift_program(int argc, char** argv, const char* program, const char* version,
                     void (*show_help)(), int (*sift)(int, char**, std::string* input)) {
  platform::order_console_streams();
  // Checked before help: "prog --version" has argc 2, which alone would count as a help request.
  if (is_version_request(argc, argv)) return print_version_line(program, version);
  if (is_help_request(argc, argv)) show_help();
  // Set up only once help and version are out of the way.
  begin_sift_run();
  std::string input;
  try {
    // sift fills input early, so the out-of-memory message can name the file.
    return sift(argc, argv, &input);
  } catch (const std::bad_alloc&) {
    // A line larger than memory (a disk image named as the input).
    exit_out_of_memory(input);
  }
}
