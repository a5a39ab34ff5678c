#pragma once
// The floor for serving embedded files: a bare BrotliDecoderDecompress of every
// embedded stream into a buffer of the exact decoded size.

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "desktop/config/embedded_asset_store.h"

namespace movark::bench {

inline void bare_decompress_every_file(benchmark::State& state) {
  const auto& files = config::embedded_files().files;
  // Decoded sizes are learnt once, outside the timing: the floor knows them.
  std::vector<std::size_t> sizes;
  const config::EmbeddedAssetStore store(config::embedded_files(), "");
  for (const auto& file : files) sizes.push_back(store.get(file.path)->size());
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const auto& in = files[i].compressed;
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

}  // namespace movark::bench
