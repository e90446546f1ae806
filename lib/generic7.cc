// Generic7: the small console functions shared by STRIPTAG and colsift.
// The output-file functions live in lib/output_file.cc, the grouped number
// family in lib/grouped_numbers.cc.
#include "lib/generic7.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "lib/generic7_internal.h"
#include "platform/console.h"
#include "platform/fs.h"
#include "platform/path.h"

volatile std::sig_atomic_t break_requested = 0;

void* alloc_or_exit(int n) {
  void* block = nullptr;
  // A negative size cannot be reserved; it is reported like exhaustion.
  if (n >= 0 && static_cast<std::size_t>(n) <= std::numeric_limits<std::size_t>::max() / 4) {
    std::size_t bytes = static_cast<std::size_t>(n) * 4;
    block = std::malloc(bytes > 0 ? bytes : 1);
  }
  if (block == nullptr) {
    std::fprintf(stderr, "\n%s\n%d\nnot enough memory for buffer\n", kGeneric7Source, __LINE__);
    fatal_exit(6);
  }
  return block;
}

namespace {

void upper_ascii(std::string* text) {
  for (char& c : *text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

}  // namespace

int env_contains(const char* name, const char* text, int exact) {
  if (name == nullptr || text == nullptr) return 0;
  std::string value;
  if (!platform::get_env(name, &value)) return 0;
  std::string wanted(text);
  if (!exact) {
    upper_ascii(&value);
    upper_ascii(&wanted);
  }
  return value.find(wanted) != std::string::npos ? 1 : 0;
}

int os_contains(const char* text) { return env_contains("OS", text, 1); }

std::uint64_t disk_free_bytes(char letter) {
  std::string root;
  root += letter;
  root += ':';
  root += platform::kPathSep;
  std::uint64_t bytes = 0;
  if (!platform::disk_free_bytes(root, &bytes)) {
    std::fputs("can't get disk free space\n", stderr);
    fatal_exit(3);
  }
  return bytes;
}

// The root of the volume that holds `path`. A path with a drive letter has
// the drive's root. A path that begins with the separator (a network path
// on Windows, any absolute path on POSIX) runs up to and including the
// character after its first '$' (the root of an administrative share), or
// is taken whole. Any other (relative) path is first made full, so that it
// names the volume it is really on.
std::string volume_root(const std::string& path) {
  std::string p = path;
  if (!platform::has_drive_letter(p) && (p.empty() || p[0] != platform::kPathSep)) {
    p = platform::full_path(p);
  }
  if (platform::has_drive_letter(p)) {
    return std::string(1, p[0]) + ':' + platform::kPathSep;
  }
  std::size_t dollar = p.find('$');
  if (dollar == std::string::npos) return p;
  return p.substr(0, dollar + 2);  // substr stops at the end of the text
}

std::string volume_serial_text(const char* path, std::uint32_t* serial) {
  std::uint32_t value = 0;
  if (serial != nullptr) *serial = 0;
  std::string root = volume_root(path != nullptr ? path : "");
  // Roots are limited to 259 characters, as the system's volume query is.
  if (root.size() > 259 || !platform::volume_serial(root, &value)) return "*UNKNOWN*";
  if (serial != nullptr) *serial = value;
  char text[16];
  std::snprintf(text, sizeof text, "%04X-%04X", static_cast<unsigned>(value >> 16),
                static_cast<unsigned>(value & 0xFFFFu));
  return text;
}

std::string open_help_file(const char* name) {
  if (name == nullptr) return std::string();
  std::string full_name(name);
  std::size_t sep = full_name.rfind(platform::kPathSep);
  std::size_t base = sep == std::string::npos ? 0 : sep + 1;
  std::size_t dot = full_name.find('.', base);
  if (dot != std::string::npos) full_name.erase(dot);
  if (full_name.size() <= base) return std::string();
  full_name += ".hlp";
  // A name with a directory is looked for there only, as the system's
  // search does for a name with a path; a bare name is searched for.
  if (base > 0) {
    return platform::path_exists(full_name) ? platform::full_path(full_name) : std::string();
  }
  std::string found;
  if (!platform::find_help_file(full_name, &found)) return std::string();
  return found;
}

int abort_key_pressed() {
  if (!platform::key_waiting()) return 0;
  int key = platform::read_key();
  return (key == 3 || key == 27) ? 1 : 0;
}

int print_centered(std::FILE* stream, const char* text, int width) {
  if (text == nullptr) text = "";
  std::size_t len = std::strlen(text);
  std::size_t pad = 0;
  if (width > 0 && static_cast<std::size_t>(width) > len) {
    pad = (static_cast<std::size_t>(width) - len) / 2;
  }
  for (std::size_t i = 0; i < pad; ++i) std::fputc(' ', stream);
  std::fputs(text, stream);
  std::size_t written = pad + len;
  return written > static_cast<std::size_t>(std::numeric_limits<int>::max())
             ? std::numeric_limits<int>::max()
             : static_cast<int>(written);
}

void install_break_handler() { platform::install_interrupt_handler(&break_requested); }

void print_elapsed(std::int64_t start, std::int64_t finish) {
  long long d = static_cast<long long>(finish) - static_cast<long long>(start);
  std::fputs("\n Elapsed time: ", stderr);
  std::fprintf(stderr, "%lld hrs. %lld mins. %lld secs\n", d / 3600, (d % 3600) / 60,
               (d % 3600) % 60);
}

double join_halves(std::uint32_t high, std::uint32_t low) {
  return static_cast<double>(high) * 4294967296.0 + static_cast<double>(low);
}

int trim_blanks(char* text, int leading) {
  if (text == nullptr) return 0;
  std::size_t len = std::strlen(text);
  while (len > 0 && text[len - 1] == ' ') --len;
  text[len] = '\0';
  if (leading) {
    std::size_t start = 0;
    while (start < len && text[start] == ' ') ++start;
    if (start > 0) {
      std::memmove(text, text + start, len - start + 1);
      len -= start;
    }
  }
  return static_cast<int>(len);
}

const char* find_first_of_set(const char* text, const char* set) {
  if (text == nullptr || set == nullptr) return nullptr;
  for (const char* c = set; *c != '\0'; ++c) {
    const char* hit = std::strchr(text, *c);
    if (hit != nullptr) return hit;
  }
  return nullptr;
}
