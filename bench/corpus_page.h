// The generated HTML pages of the benchmarks: the density of real pages
// (short runs of words between tags, entities, attributes, a line end every
// 60 to 100 bytes), the same bytes for the same generator state.
#ifndef BENCH_CORPUS_PAGE_H_
#define BENCH_CORPUS_PAGE_H_

#include <random>
#include <string>

namespace bench {

inline const char* const kWords[] = {"the",    "of",     "evidence", "report", "metadata", "and",
                              "author", "created", "modified", "to",    "in",       "case",
                              "file",   "a",      "for",      "system", "user",     "page"};
inline const char* const kOpen[] = {"<p>", "<b>", "<i>", "<td>", "<span class=\"note\">",
                             "<a href=\"../index.html#section\">", "<div id=\"main\">",
                             "<li>", "<em>", "<code>"};
inline const char* const kClose[] = {"</p>", "</b>", "</i>", "</td>", "</span>", "</a>", "</div>",
                              "</li>", "</em>", "</code>"};
inline const char* const kOther[] = {"<br>", "&nbsp;", "&amp;", "&lt;", " -- ", "...", "<hr>",
                              "\r\n", "<!-- x -->", "<img src=\"a.png\" alt=\"\">"};

// One page of about `size` bytes.
inline std::string page(std::mt19937* rng, std::size_t size) {
  std::string s = "<!DOCTYPE html>\r\n<html><head><title>Page</title>\r\n"
                  "<meta charset=\"utf-8\"></head><body>\r\n";
  std::size_t line = 0;
  while (s.size() < size) {
    const unsigned r = (*rng)() % 100;
    const std::size_t before = s.size();
    if (r < 60) {
      s += kWords[(*rng)() % 18];
      s += ' ';
    } else if (r < 75) {
      const unsigned k = (*rng)() % 10;
      s += kOpen[k];
      for (unsigned w = (*rng)() % 6 + 1; w > 0; --w) {
        s += kWords[(*rng)() % 18];
        if (w > 1) s += ' ';
      }
      s += kClose[k];
      s += ' ';
    } else if (r < 85) {
      s += kOther[(*rng)() % 10];
    } else {
      s += std::to_string((*rng)() % 100000);
      s += ". ";
    }
    line += s.size() - before;
    if (line > 60 + (*rng)() % 40) {
      s += "\r\n";
      line = 0;
    }
  }
  s += "</body></html>\r\n";
  return s;
}

}  // namespace bench

#endif  // BENCH_CORPUS_PAGE_H_
