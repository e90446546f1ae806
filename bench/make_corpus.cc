// Writes the benchmark corpus, the same bytes on every run (a fixed seed):
//   tree/     about 400 MB of HTML pages in 2,000 files, 20 folders
//   big/      one HTML file of about 400 MB
//   tiny/     100,000 files of one byte, 100 folders
//   sift/     the sift programs' inputs, about 1 GB each: an export list
//             with five carriage returns in every record (list.txt), the
//             same without them (list-nocr.txt), an HTML report
//             (report.html), and the field and strings files
// HTML with the density of real pages: short runs of words between tags,
// entities, attributes, line ends every 60 to 100 bytes. A part that exists
// already is left as it is.
//   usage: make_corpus <folder> [scale] [parts]
//   (scale 1 = the sizes above; parts: comma-separated names of the
//   folders to make, all of them when left out)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/corpus_page.h"
#include "bench/corpus_sift.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void make_dir(const std::string& path) { mkdir(path.c_str(), 0777); }

// Writes `total` bytes or a little more of generated chunks into `path`.
template <typename Chunk>
void write_generated(const std::string& path, std::size_t total, Chunk chunk) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  for (std::size_t done = 0; f != nullptr && done < total;) {
    const std::string c = chunk();
    if (std::fwrite(c.data(), 1, c.size(), f) != c.size()) break;
    done += c.size();
  }
  if (f == nullptr || std::ferror(f) || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_corpus: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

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
  const std::string parts = argc > 3 ? "," + std::string(argv[3]) + "," : "";
  const auto wanted = [&](const char* part) {
    return parts.empty() || parts.find("," + std::string(part) + ",") != std::string::npos;
  };
  make_dir(root);
  std::mt19937 rng(20261213);

  const std::string tree = root + "/tree";
  if (wanted("tree") && !exists(tree)) {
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
  if (wanted("big") && !exists(big)) {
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
  if (wanted("tiny") && !exists(tiny)) {
    make_dir(tiny + ".part");
    const int files = static_cast<int>(100000 * scale) < 100 ? 100 : static_cast<int>(100000 * scale);
    for (int i = 0; i < files; ++i) {
      const std::string dir = tiny + ".part/d" + std::to_string(i % 100);
      if (i < 100) make_dir(dir);
      write(dir + "/f" + std::to_string(i) + ".htm", std::string(1, 'a' + i % 26));
    }
    std::rename((tiny + ".part").c_str(), tiny.c_str());
  }

  const std::string sift = root + "/sift";
  if (wanted("sift") && !exists(sift)) {
    const std::string part = sift + ".part";
    make_dir(part);
    const std::size_t total = static_cast<std::size_t>(1e9 * scale);
    for (const bool crs : {true, false}) {
      std::mt19937 list_rng(20261214);
      unsigned i = 0;
      bool header = true;
      write_generated(part + (crs ? "/list.txt" : "/list-nocr.txt"), total, [&] {
        std::string chunk = header ? bench::list_header() : std::string();
        header = false;
        while (chunk.size() < (1 << 20)) chunk += bench::list_record(&list_rng, ++i, crs);
        return chunk;
      });
    }
    unsigned i = 0;
    write_generated(part + "/report.html", total, [&] {
      std::string chunk;
      while (chunk.size() < (1 << 20)) chunk += bench::report_block(&rng, ++i);
      return chunk;
    });
    write(part + "/fields.txt", bench::list_fields());
    write(part + "/strings.txt", bench::report_strings());
    std::rename(part.c_str(), sift.c_str());
  }
  return 0;
}
