// EmbeddedAssetStore::get over every embedded file against a bare
// BrotliDecoderDecompress of the same streams into buffers of the exact
// size (the floor). The ratio is the store's cost of not knowing the size
// and of its lookup; aim: at most 1.2.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/config/embedded_asset_store.h"

namespace {

using movark::config::embedded_files;
using movark::config::EmbeddedAssetStore;

void BM_StoreGet(benchmark::State& state) {
  EmbeddedAssetStore store(embedded_files(), "script-src 'self'");
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& file : embedded_files().files) {
      auto out = store.get(file.path);
      benchmark::DoNotOptimize(out);
      if (!out) state.SkipWithError("a stored file did not decompress");
      bytes += out ? out->size() : 0;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_BareDecompress(benchmark::State& state) {
  // Decoded sizes are learnt once, outside the timing: the floor knows them.
  std::vector<std::size_t> sizes;
  EmbeddedAssetStore store(embedded_files(), "");
  for (const auto& file : embedded_files().files) sizes.push_back(store.get(file.path)->size());
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const auto& in = embedded_files().files[i].compressed;
      std::size_t out_size = sizes[i];
      std::unique_ptr<uint8_t[]> out(new uint8_t[out_size ? out_size : 1]);
      auto result = BrotliDecoderDecompress(in.size(), in.data(), &out_size, out.get());
      benchmark::DoNotOptimize(out.get());
      if (result != BROTLI_DECODER_RESULT_SUCCESS) state.SkipWithError("decode failed");
      bytes += out_size;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

// Repetitions run interleaved and the best of each is compared, so that load
// from other processes does not fall on one side only.
BENCHMARK(BM_StoreGet)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);
BENCHMARK(BM_BareDecompress)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);

// Keeps each benchmark's best time per iteration so that the ratio can be printed.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      double per_iteration = run.real_accumulated_time / run.iterations;
      auto [it, added] = times.emplace(run.run_name.function_name, per_iteration);
      if (!added && per_iteration < it->second) it->second = per_iteration;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto get = reporter.times.find("BM_StoreGet");
  auto bare = reporter.times.find("BM_BareDecompress");
  if (get == reporter.times.end() || bare == reporter.times.end() || bare->second <= 0) {
    std::printf("asset_store: ratio unavailable\n");
    return 1;
  }
  std::size_t raw = 0, packed = 0;
  EmbeddedAssetStore store(embedded_files(), "");
  for (const auto& file : embedded_files().files) {
    raw += store.get(file.path)->size();
    packed += file.compressed.size();
  }
  std::printf("asset_store: %zu files, %zu bytes, %zu compressed; get / bare decompress = %.3f\n",
              embedded_files().files.size(), raw, packed, get->second / bare->second);
  benchmark::Shutdown();
  return 0;
}
