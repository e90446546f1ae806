// Generic7's file functions: the two file-choice dialogs, the opening of an
// output file with its overwrite prompt, and the trimming of a text file at
// its end-of-file mark before appending.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lib/generic7.h"
#include "lib/generic7_internal.h"
#include "platform/charset.h"
#include "platform/console.h"
#include "platform/dialog.h"
#include "platform/file_io.h"
#include "platform/fs.h"
#include "platform/path.h"

namespace {

// The dialogs' name buffers: process-wide, empty at start, so each dialog
// opens with the name chosen at its previous use.
std::string& input_choice() {
  static std::string name;
  return name;
}

std::string& output_choice() {
  static std::string name;
  return name;
}

// A name the caller did not really give: none, empty, or an option.
bool name_missing(const char* name) {
  return name == nullptr || name[0] == '\0' || name[0] == '-' ||
         (name[0] == '/' && platform::is_option_char('/'));
}

// The dialog asked until it gives a name. A cancelled dialog is shown
// again, but not without end: the console build's dialog cancels at once
// when standard input has ended, and the platform does not tell that apart
// from a cancel. After kMaxCancels cancels in a row no name is coming, and
// the run ends for its output file.
constexpr int kMaxCancels = 3;

std::string ask_output_name() {
  for (int cancels = 0; cancels < kMaxCancels; ++cancels) {
    const char* chosen = choose_output_file();
    if (chosen != nullptr) return chosen;
  }
  fatal_exit(3);
}

// Opens an existing file for reading and writing.
std::FILE* open_existing(const std::string& name) { return platform::open_file(name, "r+b"); }

// Creates a file that must not exist yet.
std::FILE* create_new(const std::string& name) {
  if (name.empty() || platform::path_exists(name)) return nullptr;
  return platform::open_file(name, "w+b");
}

// Creates the file, or truncates it when it exists.
std::FILE* create_or_truncate(const std::string& name) {
  if (name.empty()) return nullptr;
  return platform::open_file(name, "w+b");
}

// Waits for the Return key: one key of standard input, read the way the
// dialog reads (the end of input goes on at once).
void wait_for_return() {
  int key = platform::read_key();
  (void)key;
}

}  // namespace

const char* choose_input_file() {
  std::string& name = input_choice();
  if (!platform::choose_file("Input File Selection", "DAT", "DAT", true, &name)) return nullptr;
  return name.c_str();
}

const char* choose_output_file() {
  std::string& name = output_choice();
  if (!platform::choose_file("Output File Selection", "OUT", nullptr, false, &name)) {
    return nullptr;
  }
  return name.c_str();
}

std::FILE* open_output_file(const char* name, int append) {
  std::string path;
  if (!name_missing(name)) {
    // A name given by the caller is taken as it is: no test, no prompt.
    path = name;
  } else {
    path = ask_output_name();
    if (!append && platform::path_exists(path)) {
      std::fprintf(stderr, "\n\n%s aleady exists\n", platform::console_text(path).c_str());
      std::fputs("Do you wish to overwrite Y\n", stderr);
      std::fputs("Do you wish to abort     Q\n", stderr);
      std::fputs("Do you wish to append    A\n", stderr);
      std::fputs("Enter a Y, Q, or A ", stderr);
      int key = platform::read_key();
      std::fputs("\n\n", stderr);
      switch (key) {
        case 'Y': case 'y': case 'O': case 'o':
          append = 0;
          break;
        case 'A': case 'a':
          append = 1;
          break;
        case 'N': case 'n': case 'Q': case 'q':
          fatal_exit(3);
        default:  // any other key, the end of input included: overwrite
          break;
      }
    }
  }

  std::FILE* file = nullptr;
  if (append) {
    file = open_existing(path);
    if (file == nullptr) file = create_new(path);
  } else {
    file = create_or_truncate(path);
  }

  for (int choices = 0; file == nullptr && choices < 2; ++choices) {
    if (append) {
      std::fprintf(stderr, "\n%s\n%d\nerror opening/creating output file %s\n", kGeneric7Source,
                   __LINE__, path.c_str());
    } else {
      std::fprintf(stderr, "\n%s\n%d\nerror opening output file %s\n", kGeneric7Source, __LINE__,
                   path.c_str());
    }
    std::fputs("hit return to choose new output file", stderr);
    wait_for_return();
    const char* chosen = choose_output_file();
    path = chosen != nullptr ? chosen : "";
    // The new name must be a new file in append mode; in overwrite mode an
    // existing one is truncated.
    file = append ? create_new(path) : create_or_truncate(path);
  }

  if (file == nullptr) {
    std::fprintf(stderr, "\n%s\n%d\nerror opening output file %s\n", kGeneric7Source, __LINE__,
                 path.c_str());
    std::exit(1);
  }
  if (append) std::fseek(file, 0, SEEK_END);
  return file;
}

namespace {

bool is_eof_mark(char c) { return c == 0x1A || c == 0x00; }

// Releases a block of alloc_or_exit.
struct FreeBlock {
  void operator()(char* block) const { std::free(block); }
};

}  // namespace

EofTrim trim_stream_at_eof_mark(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_SET) != 0) return EofTrim::kFailed;
  // One pass in blocks: the offset past the last byte that is no mark (the
  // end of the text) and whether a 0 has been seen, before it or after.
  constexpr std::size_t kBlock = 65536;
  const std::unique_ptr<char, FreeBlock> buffer(
      static_cast<char*>(alloc_or_exit(static_cast<int>(kBlock / 4))));
  char* const block = buffer.get();
  std::uint64_t length = 0;
  std::uint64_t text_end = 0;
  bool zero_in_tail = false;  // a 0 after text_end
  for (;;) {
    const std::size_t got = std::fread(block, 1, kBlock, file);
    std::size_t last = got;  // past the block's last byte that is no mark
    while (last > 0 && is_eof_mark(block[last - 1])) --last;
    if (last > 0) {
      // Text follows every 0 before block[last - 1]: not a text file.
      if (zero_in_tail || std::memchr(block, 0, last - 1) != nullptr) return EofTrim::kNotText;
      text_end = length + last;
      zero_in_tail = false;
    }
    if (std::memchr(block + last, 0, got - last) != nullptr) zero_in_tail = true;
    length += got;
    if (got < kBlock) {
      if (std::ferror(file)) return EofTrim::kFailed;
      break;
    }
  }
  // A 0 with no text before it (a file of zeros: an image, not a log), or
  // in a file too short to be cut, would stay before the text appended.
  if (zero_in_tail && (text_end == 0 || length < 10)) return EofTrim::kNotText;
  if (length >= 10 && text_end < length && !platform::truncate_record(file, text_end))
    return EofTrim::kFailed;
  return std::fseek(file, 0, SEEK_END) == 0 ? EofTrim::kReady : EofTrim::kFailed;
}

int trim_file_at_eof_mark(const char* path) {
  const std::string name = path != nullptr ? path : "";
  bool regular = false;
  std::FILE* file = name.empty() ? nullptr : platform::open_record(name, &regular);
  if (file == nullptr) {
    std::fprintf(stderr, "\n%s\n%d\nerror opening %s\n", kGeneric7Source, __LINE__, name.c_str());
    std::exit(1);
  }
  if (!regular) {  // a device has no contents to cut
    std::fclose(file);
    return 0;
  }
  const EofTrim found = trim_stream_at_eof_mark(file);
  std::fclose(file);
  if (found == EofTrim::kFailed) {
    std::fprintf(stderr, "\n%s\n%d\nerror truncating %s\n", kGeneric7Source, __LINE__,
                 name.c_str());
  }
  return found == EofTrim::kReady ? 0 : 1;
}
