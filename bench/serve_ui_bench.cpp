// The scheme handler serve_ui_request answering every embedded file (no UI
// patch active, as on a fresh install) against a bare BrotliDecoderDecompress
// of the same streams into buffers of the exact size (the floor). The ratio
// is what the handler adds to the decompression that any answer needs:
// lookups, content types, the page policy, headers. Aim: at most 1.3.
#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/config/app_context.h"
#include "desktop/config/embedded_asset_store.h"
#include "desktop/src/ui_patch/serve.h"
#include "desktop/src/ui_patch/ui_patch_state.h"

namespace {

using movark::config::embedded_files;
using movark::config::EmbeddedAssetStore;

// The store as the program builds it: the production policy extends every page's.
const EmbeddedAssetStore& program_store() {
  static const EmbeddedAssetStore store(embedded_files(), movark::config::production_csp());
  return store;
}

std::vector<platform::SchemeRequest> requests_for_every_file() {
  std::vector<platform::SchemeRequest> requests;
  for (const auto& file : embedded_files().files) {
    platform::SchemeRequest r;
    r.path = std::string(file.path);
    r.url = "zozavaza://localhost" + r.path;
    requests.push_back(std::move(r));
  }
  return requests;
}

void BM_ServeUiRequest(benchmark::State& state) {
  const auto requests = requests_for_every_file();
  movark::ui_patch::UiPatchState no_patch;
  movark::ui_patch::ServeInputs inputs;
  inputs.store = &program_store();
  inputs.patch = &no_patch;
  inputs.ui_folder = std::filesystem::path("/nonexistent/ui");
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const auto& request : requests) {
      platform::SchemeResponse answer;
      platform::SchemeResponder responder(
          [&answer](platform::SchemeResponse r) { answer = std::move(r); });
      movark::ui_patch::serve_ui_request(inputs, request, responder);
      benchmark::DoNotOptimize(answer.body.data());
      if (answer.status != 200) state.SkipWithError(("not served: " + request.path).c_str());
      bytes += answer.body.size();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_BareDecompress(benchmark::State& state) {
  // Decoded sizes are learnt once, outside the timing: the floor knows them.
  std::vector<std::size_t> sizes;
  for (const auto& file : embedded_files().files)
    sizes.push_back(program_store().get(file.path)->size());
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
BENCHMARK(BM_ServeUiRequest)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);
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
  auto serve = reporter.times.find("BM_ServeUiRequest");
  auto bare = reporter.times.find("BM_BareDecompress");
  if (serve == reporter.times.end() || bare == reporter.times.end() || bare->second <= 0) {
    std::printf("serve_ui: ratio unavailable\n");
    return 1;
  }
  std::printf("serve_ui: %zu files; serve_ui_request / bare decompress = %.3f (aim <= 1.3)\n",
              embedded_files().files.size(), serve->second / bare->second);
  benchmark::Shutdown();
  return 0;
}
