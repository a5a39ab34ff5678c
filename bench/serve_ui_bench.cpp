// The scheme handler serve_ui_request answering every embedded file (no UI
// patch active, as on a fresh install) against a bare BrotliDecoderDecompress
// of the same streams into buffers of the exact size (the floor). The ratio
// is what the handler adds to the decompression that any answer needs:
// lookups, content types, the page policy, headers. Aim: at most 1.3.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/bare_decompress.h"
#include "bench/support/best_run.h"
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
  // As the program serves: the main page's policy computed once at start.
  const auto main_policy = movark::ui_patch::main_page_policy(program_store());
  inputs.main_policy = &main_policy;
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
  movark::bench::bare_decompress_every_file(state);
}

// Repetitions run interleaved and the best of each is compared, so that load
// from other processes does not fall on one side only.
BENCHMARK(BM_ServeUiRequest)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);
BENCHMARK(BM_BareDecompress)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(9);

}  // namespace

int main(int argc, char** argv) {
  movark::bench::BestRunReporter reporter;
  movark::bench::run_interleaved(argc, argv, reporter);
  auto ratio = reporter.ratio("BM_ServeUiRequest", "BM_BareDecompress");
  if (!ratio) {
    std::printf("serve_ui: ratio unavailable\n");
    return 1;
  }
  std::printf("serve_ui: %zu files; serve_ui_request / bare decompress = %.3f (aim <= 1.3)\n",
              embedded_files().files.size(), *ratio);
  benchmark::Shutdown();
  return 0;
}
