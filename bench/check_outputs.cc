// Checks that every NAME.ttx under the folders given holds exactly what the
// first, byte-at-a-time HTML remover makes of NAME (*.htm and *.html
// inputs, 64 KiB blocks, UTF-16 folded after a byte-order mark, width 0),
// so that a faster remover is known to give the same bytes on the whole
// benchmark corpus (and on a real manual, when one is timed).
//   usage: check_outputs <folder> ...
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "striptag/markup/html_remover.h"
#include "striptag/markup/wide_text.h"
#include "tests/reference/html_remover_reference.h"

namespace {

constexpr std::size_t kBlock = 65536;

bool ends_with(const std::string& s, const char* end) {
  const std::size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// What the reference makes of the file at `path`; false when unreadable.
bool reference_text(const std::string& path, std::string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  std::vector<unsigned char> in(kBlock), out(kHtmlOutputFactor * kBlock);
  HtmlRemoverState state;
  std::size_t got = std::fread(in.data(), 1, 2, f);
  const bool wide = got == 2 && in[0] == 0xFF && in[1] == 0xFE;
  if (wide) got = 0;
  for (;;) {
    got += std::fread(in.data() + got, 1, kBlock - got, f);
    if (got == 0) break;
    const bool last = got < kBlock;
    if (wide) got = fold_wide(in.data(), got);
    const std::size_t n = remove_html_reference(in.data(), got, 0, &state, out.data());
    text->append(reinterpret_cast<const char*>(out.data()), n);
    if (last) break;
    got = 0;
  }
  std::fclose(f);
  return true;
}

bool read_all(const std::string& path, std::string* text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text->append(buf, n);
  std::fclose(f);
  return true;
}

void walk(const std::string& dir, long* checked, long* differing) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    if (e->d_type == DT_DIR) {
      walk(path, checked, differing);
      continue;
    }
    if (!ends_with(name, ".htm") && !ends_with(name, ".html")) continue;
    std::string want, got;
    ++*checked;
    if (!reference_text(path, &want) || !read_all(path + ".ttx", &got) || want != got) {
      ++*differing;
      if (*differing <= 10) std::fprintf(stderr, "differs: %s.ttx\n", path.c_str());
    }
  }
  closedir(d);
}

}  // namespace

int main(int argc, char** argv) {
  long checked = 0, differing = 0;
  for (int i = 1; i < argc; ++i) walk(argv[i], &checked, &differing);
  std::printf("outputs checked against the byte-at-a-time remover: %ld, differing: %ld\n", checked,
              differing);
  return differing == 0 && checked > 0 ? 0 : 1;
}
