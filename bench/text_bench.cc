// Micro-benchmark of the readable-text conversion (--text) in bytes of
// input per second: generated pages (bench/corpus_page.h, the pages of
// `make bench`) converted block by block as STRIPTAG converts a long file,
// on one thread, without reading or writing.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "bench/corpus_page.h"
#include "striptag/text/text_converter.h"

namespace {

constexpr std::size_t kBlock = 65536;
constexpr std::size_t kBlocks = 64;

std::string generated_pages() {
  std::mt19937 rng(7);
  std::string in;
  while (in.size() < kBlocks * kBlock) in += bench::page(&rng, 200000);
  in.resize(kBlocks * kBlock);
  return in;
}

void BM_TextConversionOfPages(benchmark::State& state) {
  const std::string in = generated_pages();
  std::vector<unsigned char> out(kTextOutputFactor * kBlock + kTextOutputSlack);
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  for (auto _ : state) {
    TextConversion conversion;
    std::size_t total = 0;
    for (std::size_t at = 0; at < in.size(); at += kBlock)
      total += conversion.convert(p + at, kBlock, out.data());
    total += conversion.finish(out.data());
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlocks * kBlock);
}
BENCHMARK(BM_TextConversionOfPages);

}  // namespace

BENCHMARK_MAIN();
