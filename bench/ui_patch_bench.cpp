// Serving a patched file: serve_ui_request reads the object and re-hashes it
// with SHA-256 on every request. The floor reads the same file and hashes it
// with OpenSSL, nothing else; the ratio is what the handler adds (lookup, the
// embedded page policy, headers). Aim: at most 1.2.
//
// Also: ui_patch_put_object throughput for one 32 MiB object (base64 decode,
// digest, write through the ".part" twin, flush, rename).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/best_run.h"
#include "build_options.h"
#include "desktop/config/app_context.h"
#include "desktop/config/embedded_asset_store.h"
#include "desktop/src/common/base64.h"
#include "desktop/src/ui_patch/commands.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/serve.h"
#include "desktop/src/ui_patch/store.h"
#include "desktop/src/ui_patch/ui_patch_state.h"

namespace {

namespace fs = std::filesystem;
using namespace movark::ui_patch;

constexpr std::size_t kServedBytes = 2u << 20;  // a large script chunk
constexpr std::size_t kPutBytes = 33554432;

const movark::config::EmbeddedAssetStore& program_store() {
  static const movark::config::EmbeddedAssetStore store(movark::config::embedded_files(),
                                                        movark::config::production_csp());
  return store;
}

std::string random_bytes(std::size_t n) {
  std::mt19937_64 rng(42);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(rng());
  return out;
}

// A folder `ui` with one patched file, removed at exit.
struct PatchedFolder {
  fs::path ui = fs::temp_directory_path() / ("ui-patch-bench-" + std::to_string(::getpid()));
  std::string digest;
  UiPatchState state;

  PatchedFolder() {
    fs::create_directories(ui / "objects");
    std::string content = random_bytes(kServedBytes);
    digest = sha256_hex(content);
    std::ofstream(ui / "objects" / digest, std::ios::binary) << content;
    auto manifest = std::make_shared<UiManifest>();
    manifest->files["_next/static/chunks/app.js"] = ManifestEntry{digest, content.size()};
    manifest->files["index.html"] = ManifestEntry{digest, content.size()};
    state.active = manifest;
  }
  ~PatchedFolder() { fs::remove_all(ui); }
};

PatchedFolder& folder() {
  static PatchedFolder f;
  return f;
}

void BM_ServePatchedFile(benchmark::State& state) {
  ServeInputs inputs;
  inputs.store = &program_store();
  inputs.patch = &folder().state;
  inputs.ui_folder = folder().ui;
  platform::SchemeRequest request;
  request.path = "/_next/static/chunks/app.js";
  request.url = "zozavaza://localhost" + request.path;
  for (auto _ : state) {
    platform::SchemeResponse answer;
    platform::SchemeResponder responder([&](platform::SchemeResponse r) { answer = std::move(r); });
    serve_ui_request(inputs, request, responder);
    benchmark::DoNotOptimize(answer.body.data());
    if (answer.body.size() != kServedBytes) state.SkipWithError("not served from the patch");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kServedBytes));
}

void BM_FloorReadAndHash(benchmark::State& state) {
  const fs::path file = folder().ui / "objects" / folder().digest;
  for (auto _ : state) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<unsigned char> bytes(kServedBytes);
    ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_Digest(bytes.data(), static_cast<size_t>(n), digest, &len, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(digest);
    if (static_cast<size_t>(n) != kServedBytes) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kServedBytes));
}

void BM_PutObject32MiB(benchmark::State& state) {
  const std::string content = random_bytes(kPutBytes);
  const std::string digest = sha256_hex(content);
  const std::string data = movark::common::encode_base64(content);
  const fs::path ui = fs::temp_directory_path() / ("ui-put-bench-" + std::to_string(::getpid()));
  UiPatchEnv env;
  env.ui_folder = ui;
  for (auto _ : state) {
    auto stored = ui_patch_put_object(env, digest, data);
    if (!stored) state.SkipWithError(stored.error().c_str());
  }
  fs::remove_all(ui);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPutBytes));
}

BENCHMARK(BM_ServePatchedFile)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(9);
BENCHMARK(BM_FloorReadAndHash)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(9);
BENCHMARK(BM_PutObject32MiB)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  movark::bench::BestRunReporter reporter;
  movark::bench::run_interleaved(argc, argv, reporter);
  auto ratio = reporter.ratio("BM_ServePatchedFile", "BM_FloorReadAndHash");
  auto put = reporter.seconds("BM_PutObject32MiB");
  if (!ratio || !put) {
    std::printf("ui_patch: ratio unavailable\n");
    return 1;
  }
  std::printf("ui_patch: serve patched %zu-byte file / read+sha256 floor = %.3f (aim <= 1.2)\n",
              kServedBytes, *ratio);
  std::printf("ui_patch: ui_patch_put_object 32 MiB: %.1f ms, %.0f MiB/s\n", *put * 1e3,
              32.0 / *put);
  benchmark::Shutdown();
  return 0;
}
