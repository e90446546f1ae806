// Writes the benchmark corpus, the same bytes on every run (a fixed seed):
//   tree/     about 400 MB of HTML pages in 2,000 files, 20 folders
//   big/      one HTML file of about 400 MB
//   tiny/     100,000 files of one byte, 100 folders
// HTML with the density of real pages: short runs of words between tags,
// entities, attributes, line ends every 60 to 100 bytes. A part that exists
// already is left as it is.
//   usage: make_corpus <folder> [scale]   (scale 1 = the sizes above)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/corpus_page.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void make_dir(const std::string& path) { mkdir(path.c_str(), 0777); }

void write(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::fprintf(stderr, "make_corpus: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_corpus <folder> [scale]\n");
    return 2;
  }
  const std::string root = argv[1];
  const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
  make_dir(root);
  std::mt19937 rng(20261213);

  const std::string tree = root + "/tree";
  if (!exists(tree)) {
    make_dir(tree + ".part");
    const int files = static_cast<int>(2000 * scale) < 20 ? 20 : static_cast<int>(2000 * scale);
    for (int i = 0; i < files; ++i) {
      const std::string dir = tree + ".part/d" + std::to_string(i % 20);
      if (i < 20) make_dir(dir);
      write(dir + "/page" + std::to_string(i) + ".htm", bench::page(&rng, 100000 + rng() % 200000));
    }
    std::rename((tree + ".part").c_str(), tree.c_str());
  }

  const std::string big = root + "/big";
  if (!exists(big)) {
    make_dir(big + ".part");
    std::FILE* f = std::fopen((big + ".part/big.htm").c_str(), "wb");
    const std::size_t total = static_cast<std::size_t>(400e6 * scale);
    for (std::size_t done = 0; f != nullptr && done < total;) {
      const std::string p = bench::page(&rng, 1 << 20);
      std::fwrite(p.data(), 1, p.size(), f);
      done += p.size();
    }
    if (f == nullptr || std::fclose(f) != 0) return 1;
    std::rename((big + ".part").c_str(), big.c_str());
  }

  const std::string tiny = root + "/tiny";
  if (!exists(tiny)) {
    make_dir(tiny + ".part");
    const int files = static_cast<int>(100000 * scale) < 100 ? 100 : static_cast<int>(100000 * scale);
    for (int i = 0; i < files; ++i) {
      const std::string dir = tiny + ".part/d" + std::to_string(i % 100);
      if (i < 100) make_dir(dir);
      write(dir + "/f" + std::to_string(i) + ".htm", std::string(1, 'a' + i % 26));
    }
    std::rename((tiny + ".part").c_str(), tiny.c_str());
  }
  return 0;
}
