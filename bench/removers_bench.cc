// Micro-benchmarks in bytes per second: both HTML removers, XML removal,
// and the record and line processing of colsift and repsift, on generated
// data of the density of real pages and lists.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/corpus_page.h"
#include "bench/corpus_sift.h"
#include "colsift/record.h"
#include "repsift/report.h"
#include "striptag/markup/html_remover.h"
#include "striptag/markup/xml_remover.h"
#include "tests/reference/html_remover_reference.h"

namespace {

constexpr std::size_t kBlock = 65536;
// Enough different blocks that the branch predictor cannot learn one:
// figures of a single repeated block come out far above those of a file.
constexpr std::size_t kBlocks = 32;

std::string html_blocks() {
  std::mt19937 rng(1);
  return bench::page(&rng, (kBlocks + 1) * kBlock).substr(kBlock, kBlocks * kBlock);
}

template <typename Remover>
void run_remover(benchmark::State& state, Remover remover) {
  const std::string in = html_blocks();
  std::vector<unsigned char> out(kHtmlOutputFactor * kBlock);
  for (auto _ : state) {
    for (std::size_t b = 0; b < kBlocks; ++b) {
      std::size_t n = remover(reinterpret_cast<const unsigned char*>(in.data()) + b * kBlock,
                              kBlock, out.data());
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlocks * kBlock);
}

void BM_HtmlRemover(benchmark::State& state) {
  run_remover(state, [](const unsigned char* in, std::size_t n, unsigned char* out) {
    HtmlRemoverState s;
    return remove_html(in, n, 0, &s, out);
  });
}
BENCHMARK(BM_HtmlRemover);

// The same with the baseline vector unit (SSE2 on x86-64), where the
// processor has a wider one that BM_HtmlRemover uses.
void BM_HtmlRemoverBaseline(benchmark::State& state) {
  run_remover(state, [](const unsigned char* in, std::size_t n, unsigned char* out) {
    HtmlRemoverState s;
    return remove_html_baseline(in, n, &s, out);
  });
}
BENCHMARK(BM_HtmlRemoverBaseline);

void BM_HtmlRemoverByteAtATime(benchmark::State& state) {
  run_remover(state, [](const unsigned char* in, std::size_t n, unsigned char* out) {
    HtmlRemoverState s;
    return remove_html_reference(in, n, 0, &s, out);
  });
}
BENCHMARK(BM_HtmlRemoverByteAtATime);

void BM_XmlRemover(benchmark::State& state) {
  run_remover(state, [](const unsigned char* in, std::size_t n, unsigned char* out) {
    XmlRemoverState s;
    return remove_xml(in, n, 0, &s, out);
  });
}
BENCHMARK(BM_XmlRemover);

std::vector<std::string> list_records() {
  std::mt19937 rng(2);
  std::vector<std::string> records;
  for (int i = 0; i < 1000; ++i) {
    std::string r = "file" + std::to_string(i) + ".doc\t12345\t" + std::to_string(rng()) + "\t";
    r += "Title: Report " + std::to_string(i) + "\rAuthor: Examiner\rLast Printed: 2010\r"
         "Pages: " + std::to_string(rng() % 100) + "\rCompany: Lab\n";
    records.push_back(r);
  }
  return records;
}

// A block of the benchmark corpus' export list (with or without carriage
// returns) or report, line ends as the reader hands them out (LF only).
std::string sift_block(int kind) {
  std::mt19937 rng(3);
  std::string s;
  for (unsigned i = 1; s.size() < 1 << 20; ++i)
    s += kind == 2 ? bench::report_block(&rng, i) : bench::list_record(&rng, i, kind == 0);
  std::string lf_only;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r' || i + 1 == s.size() || s[i + 1] != '\n') lf_only += s[i];
  }
  return lf_only;
}

// The programs' loop over a block held in memory: each line sifted where it
// lies, the output collected by a BlockWriter writing to /dev/null.
template <typename Sift>
void run_in_place(benchmark::State& state, int kind, Sift sift) {
  const std::string block = sift_block(kind);
  std::string work = block;
  std::FILE* null = std::fopen("/dev/null", "wb");
  if (null == nullptr) {
    state.SkipWithError("no /dev/null");
    return;
  }
  {
    BlockWriter writer(null);
    for (auto _ : state) {
      std::memcpy(&work[0], block.data(), block.size());
      for (std::size_t at = 0; at < work.size();) {
        const std::size_t end = work.find('\n', at) + 1;
        sift(&work[at], end - at, &writer);
        at = end;
      }
    }
    writer.flush();
  }
  std::fclose(null);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(block.size()));
}

SiftSettings corpus_fields() {
  SiftSettings settings;
  for (const char* label : {"Author:", "Last Printed:", "Pages:", "Company:"}) {
    FieldSpec f;
    f.text = label;
    settings.fields.push_back(f);
  }
  return settings;
}

void BM_ColsiftCorpusList(benchmark::State& state) {
  const SiftSettings settings = corpus_fields();
  run_in_place(state, static_cast<int>(state.range(0)),
               [&](char* line, std::size_t size, BlockWriter* out) {
                 benchmark::DoNotOptimize(sift_record(settings, 1, line, size, out));
               });
}
BENCHMARK(BM_ColsiftCorpusList)->Arg(0)->Arg(1)->ArgName("no_crs");

void BM_RepsiftCorpusReport(benchmark::State& state) {
  const std::vector<std::string> requests = {"Author", "Pages", "Last Printed"};
  run_in_place(state, 2, [&](char* line, std::size_t size, BlockWriter* out) {
    sift_line(requests, false, std::string_view(line, size), out);
  });
}
BENCHMARK(BM_RepsiftCorpusReport);

void BM_ColsiftRecord(benchmark::State& state) {
  const std::vector<std::string> records = list_records();
  SiftSettings settings;
  for (const char* label : {"Author:", "Last Printed:", "Pages:"}) {
    FieldSpec f;
    f.text = label;
    settings.fields.push_back(f);
  }
  std::int64_t bytes = 0;
  std::string out;
  for (auto _ : state) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      std::string line = records[i];
      out.clear();
      sift_record(settings, i + 1, &line, &out);
      bytes += static_cast<std::int64_t>(records[i].size());
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ColsiftRecord);

void BM_RepsiftLine(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    lines.push_back(i % 4 == 0
                        ? "<td>Metadata: Title: Report<br>Author: Examiner<br>Pages: 12<br>"
                          "Company: Lab</td>\n"
                        : "<tr><td>file" + std::to_string(i) + ".doc</td><td>12345</td></tr>\n");
  }
  const std::vector<std::string> requests = {"Author", "Pages"};
  std::int64_t bytes = 0;
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const std::string& line : lines) {
      sift_line(requests, false, line, &out);
      bytes += static_cast<std::int64_t>(line.size());
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RepsiftLine);

}  // namespace

BENCHMARK_MAIN();
