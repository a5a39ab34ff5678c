#pragma once
// The updater plug-in: finds, downloads and installs program releases.
//
//   check     reads the release manifest (the first configured endpoint that
//             answers) over HTTPS with the configured headers, hands the
//             release to the program's comparator, and yields the offered
//             release's entry for this platform, or none.
//   download  streams that entry's file, reporting each chunk, stops at a size
//             cap, and has the program's verifier check the bytes against the
//             entry's signature with the configured public key.
//   install   writes the verified bytes into a private folder of the user
//             (mode 0700 under the application-data folder, the file created
//             without following links), starts it with the install arguments
//             through the launcher, and asks the app to exit with code 0.
//
// The Windows framework keeps its installer in the shared temporary folder;
// here it never goes where another user could swap it after verification.
//
// Manifest: {"version": "<semver>", "platforms": {"<target>": {"url", "signature"}, …}}
// or one entry at the top level: {"version", "url", "signature"}. 204 means
// no release. Every call blocks its thread; call from the run time's blocking pool.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/app.h"
#include "platform/core/result.h"

namespace platform::plugins {

struct ReleaseEntry {
  std::string url;
  std::string signature;
};

// A release as the manifest describes it.
struct Release {
  std::string version;
  // One entry, or the map from platform name to entry.
  std::variant<ReleaseEntry, std::map<std::string, ReleaseEntry>> entries;
};

// The release a check offered, reduced to this platform's entry.
struct OfferedRelease {
  std::string version;
  std::string current_version;
  std::string download_url;
  std::string signature;
};

// Starts a program with arguments and does not wait for it. The real one is
// posix_spawn with an argv (no shell) in a session of its own, so the started
// installer outlives this program.
class ProcessLauncher {
 public:
  virtual ~ProcessLauncher() = default;
  virtual Result<void> start(const std::filesystem::path& program,
                             const std::vector<std::string>& args) = 0;
};

class SpawnLauncher : public ProcessLauncher {
 public:
  Result<void> start(const std::filesystem::path& program,
                     const std::vector<std::string>& args) override;
};

// Test double: records each start (and the started file's bytes) and answers
// with an injectable failure.
class RecordingLauncher : public ProcessLauncher {
 public:
  struct Start {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::string bytes;  // the file's content when it was started
  };
  Result<void> start(const std::filesystem::path& program,
                     const std::vector<std::string>& args) override;
  std::vector<Start> starts() const;
  void fail_with(std::string error);

 private:
  mutable std::mutex starts_mutex_;
  std::vector<Start> starts_;
  std::string failure_;
};

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string current_version;
  std::string target = "linux-x86_64";  // the platform name in the manifest's map
  std::vector<std::string> install_args = {"/S"};
  std::vector<std::pair<std::string, std::string>> headers;  // sent with every request

  // Decides whether a release is offered; an error fails the check.
  std::function<Result<bool>(const std::string& current_version, const Release&)> comparator;
  // Checks downloaded bytes against an entry's signature with `pubkey`.
  std::function<Result<void>(std::string_view bytes, const std::string& signature,
                             const std::string& pubkey)>
      verifier;
  std::shared_ptr<ProcessLauncher> launcher = std::make_shared<SpawnLauncher>();

  // Manifests are small and unsigned; installers are bounded too.
  std::size_t manifest_limit = 1024 * 1024;
  uint64_t download_limit = 512ull * 1024 * 1024;
  std::chrono::milliseconds connect_timeout{30000};
  std::chrono::milliseconds manifest_timeout{60000};
  // A download that moves no byte for this long is given up.
  std::chrono::milliseconds stall_timeout{60000};

  std::string ca_file;                  // extra trust anchor (test builds only)
  std::vector<std::string> connect_to;  // libcurl CONNECT_TO entries (tests)
  // The private folder for the installer; empty: "<app data>/updater".
  std::filesystem::path install_dir;
  std::string installer_name = "installer";
};

// Chunk size, and the size the response announced (none when it did not).
using ChunkCallback = std::function<void(std::size_t chunk, std::optional<uint64_t> announced)>;

class Updater {
 public:
  explicit Updater(UpdaterConfig config);
  const UpdaterConfig& config() const { return config_; }

  Result<std::optional<OfferedRelease>> check() const;
  // The verified bytes. `on_finish` runs once the stream ended, before the
  // check. `stop` is polled while the transfer runs; true ends it with an error.
  Result<std::string> download(const OfferedRelease& release, const ChunkCallback& on_chunk,
                               const std::function<void()>& on_finish,
                               const std::function<bool()>& stop = {}) const;
  // Returns only on failure before the installer started; afterwards the app
  // has been asked to exit with code 0.
  Result<void> install(App& app, std::string_view bytes) const;

 private:
  UpdaterConfig config_;
};

// The plug-in entry: no page commands of its own; the program reaches the
// updater through the shared instance.
Plugin updater(std::shared_ptr<Updater> instance);

// Reads a manifest body (exposed for tests).
Result<Release> parse_release_manifest(std::string_view body);

}  // namespace platform::plugins

namespace platform::plugins {

// A header value the HTTP layer accepts: visible ASCII, blanks and tabs
// inside, no control characters (so no line breaks).
bool valid_header_value(std::string_view value);

}  // namespace platform::plugins
