// The copy floor: what any converter must at least do. Walks the trees
// given and writes beside every file named *.htm or *.html a copy
// NAME.ttx, reading and writing 64 KiB blocks.
//   usage: copy_floor <folder> ...
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

char buffer[65536];

bool ends_with(const std::string& s, const char* end) {
  const std::size_t n = std::strlen(end);
  return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

int copy(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  int failed = in < 0 || out < 0;
  ssize_t n = 0;
  while (!failed && (n = read(in, buffer, sizeof buffer)) > 0) {
    failed = write(out, buffer, static_cast<std::size_t>(n)) != n;
  }
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return failed || n < 0;
}

int walk(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 1;
  int failed = 0;
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = dir + "/" + name;
    if (e->d_type == DT_DIR)
      failed |= walk(path);
    else if (ends_with(name, ".htm") || ends_with(name, ".html"))
      failed |= copy(path, path + ".ttx");
  }
  closedir(d);
  return failed;
}

}  // namespace

int main(int argc, char** argv) {
  int failed = 0;
  for (int i = 1; i < argc; ++i) failed |= walk(argv[i]);
  if (failed) std::fprintf(stderr, "copy_floor: some files could not be copied\n");
  return failed;
}
