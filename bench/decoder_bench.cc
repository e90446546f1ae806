// Micro-benchmarks of the decoder of the web's encodings in bytes of input
// per second: a single-byte set (windows-1251) and double-byte ones (GBK,
// Shift_JIS), on generated pages whose markup is ASCII and whose text is in
// the encoding, and on text alone.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "striptag/text/encoding_decoder.h"

namespace {

constexpr std::size_t kBlock = 65536;
constexpr std::size_t kBlocks = 32;

// One character of text in `encoding`: a letter or ideograph, or a blank.
void put_char(WebEncoding encoding, std::mt19937* rng, std::string* out) {
  std::uniform_int_distribution<int> pick(0, 999);
  const int r = pick(*rng);
  if (r < 150) {
    *out += ' ';
    return;
  }
  switch (encoding) {
    case WebEncoding::kWindows1251:
      *out += static_cast<char>(0xC0 + r % 64);  // Cyrillic letters
      break;
    case WebEncoding::kGbk:
      *out += static_cast<char>(0xB0 + r % 40);  // GB2312 ideographs
      *out += static_cast<char>(0xA1 + r % 94);
      break;
    default:  // Shift_JIS: kanji rows 0x88-0x9F
      *out += static_cast<char>(0x89 + r % 22);
      *out += static_cast<char>(0x40 + r % 60);
      break;
  }
}

// A page: paragraphs of text between ASCII tags, or text alone.
std::string generate(WebEncoding encoding, bool markup) {
  std::mt19937 rng(1);
  std::string out;
  while (out.size() < kBlocks * kBlock) {
    if (markup) out += "<p class=\"text\"><a href=\"/wiki/page_12345\">";
    for (int i = 0; i < 80; ++i) put_char(encoding, &rng, &out);
    if (markup) out += "</a></p>\n";
  }
  out.resize(kBlocks * kBlock);
  return out;
}

void run_decoder(benchmark::State& state, WebEncoding encoding, bool markup) {
  const std::string in = generate(encoding, markup);
  std::vector<unsigned char> out(8192);
  for (auto _ : state) {
    EncodingDecoder decoder;
    decoder.start(encoding);
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    for (std::size_t at = 0; at < in.size();) {
      std::size_t used = 0;
      const std::size_t n = decoder.decode(p + at, in.size() - at, out.data(), out.size(), &used);
      benchmark::DoNotOptimize(n);
      at += used;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlocks * kBlock);
}

void BM_DecodeWindows1251Page(benchmark::State& s) { run_decoder(s, WebEncoding::kWindows1251, true); }
void BM_DecodeWindows1251Text(benchmark::State& s) { run_decoder(s, WebEncoding::kWindows1251, false); }
void BM_DecodeGbkPage(benchmark::State& s) { run_decoder(s, WebEncoding::kGbk, true); }
void BM_DecodeGbkText(benchmark::State& s) { run_decoder(s, WebEncoding::kGbk, false); }
void BM_DecodeShiftJisText(benchmark::State& s) { run_decoder(s, WebEncoding::kShiftJis, false); }
BENCHMARK(BM_DecodeWindows1251Page);
BENCHMARK(BM_DecodeWindows1251Text);
BENCHMARK(BM_DecodeGbkPage);
BENCHMARK(BM_DecodeGbkText);
BENCHMARK(BM_DecodeShiftJisText);

}  // namespace

BENCHMARK_MAIN();
