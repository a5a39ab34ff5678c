#include "desktop/tests/support/ui_patch_fixture.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "build_options.h"
#include "desktop/src/ui_patch/store.h"
#include "platform/json/strict.h"

namespace movark::testing {

namespace fs = std::filesystem;

const MinisignKeyPair& shared_keys() {
  static const MinisignKeyPair keys;
  return keys;
}

ManifestDoc::ManifestDoc(std::string hash, std::string stamp) {
  json = platform::Json::object();
  json["schema"] = 1;
  json["nativeVersion"] = "1.0.21";
  json["frontendHash"] = hash;
  json["generatedAt"] = stamp;
  json["objectsBaseUrl"] = "http://127.0.0.1:8787/objects/";
  json["files"] = platform::Json::object();
  file("index.html", "<html>patched " + hash.substr(0, 8) + "</html>");
}

ManifestDoc& ManifestDoc::file(const std::string& path, const std::string& content) {
  std::string digest = ui_patch::sha256_hex(content);
  objects[digest] = content;
  return entry(path, digest, content.size());
}

ManifestDoc& ManifestDoc::entry(const std::string& path, const std::string& sha256, uint64_t size) {
  json["files"][path] = platform::Json{{"sha256", sha256}, {"size", size}};
  return *this;
}

std::string ManifestDoc::text() const { return platform::json::write(json); }

UiFolder::UiFolder() {
  static std::atomic<int> counter{0};
  data_ = fs::temp_directory_path() /
          ("ui-patch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(data_);
  fs::create_directories(objects());
}

UiFolder::~UiFolder() {
  std::error_code ec;
  fs::permissions(objects(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(data_, ec);
}

void UiFolder::store_objects(const ManifestDoc& doc) const {
  for (const auto& [digest, content] : doc.objects)
    std::ofstream(objects() / digest, std::ios::binary) << content;
}

void UiFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(ui() / name, std::ios::binary | std::ios::trunc) << bytes;
}

std::optional<std::string> UiFolder::read(const std::string& name) const {
  if (!fs::exists(ui() / name)) return std::nullopt;
  return read_text_file(ui() / name);
}

bool UiFolder::exists(const std::string& name) const { return fs::exists(ui() / name); }

ui_patch::UiPatchEnv UiFolder::env() const {
  ui_patch::UiPatchEnv env;
  env.ui_folder = ui();
  env.pubkey = shared_keys().public_key_text();
  env.control = &control;
  env.state = const_cast<ui_patch::UiPatchState*>(&state);
  env.site_host = build_options::kSiteHost;
  env.faults = &faults;
  return env;
}

std::string read_text_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace movark::testing
