// EmbeddedAssetStore::get over every embedded file against a bare
// BrotliDecoderDecompress of the same streams into buffers of the exact
// size (the floor). The ratio is the store's cost of not knowing the size
// and of its lookup; aim: at most 1.2.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/support/bare_decompress.h"
#include "bench/support/best_run.h"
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
  movark::bench::bare_decompress_every_file(state);
}

// Repetitions run interleaved and the best of each is compared, so that load
// from other processes does not fall on one side only.
BENCHMARK(BM_StoreGet)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);
BENCHMARK(BM_BareDecompress)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
  movark::bench::BestRunReporter reporter;
  movark::bench::run_interleaved(argc, argv, reporter);
  auto ratio = reporter.ratio("BM_StoreGet", "BM_BareDecompress");
  if (!ratio) {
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
              embedded_files().files.size(), raw, packed, *ratio);
  benchmark::Shutdown();
  return 0;
}
