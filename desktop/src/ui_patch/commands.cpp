/*
 * Implements the page's UI-patch commands over the folder `ui`. prepare verifies a signed manifest
 * and lists which content-addressed objects are still missing, and put_object stores one verified
 * object. activate writes the pending marker, manifest and signature, prunes unused objects and
 * publishes the new manifest; confirm and rollback end a trial. activate refuses a manifest whose
 * objects are not all stored, so put_object must run for every digest prepare reports missing. The
 * active manifest lives in UiPatchState behind active_lock, read shared by status and replaced
 * exclusively by set_active.
 */
#include "desktop/src/ui_patch/commands.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "build_options.h"
#include "desktop/src/common/base64.h"
#include "desktop/src/common/utf8.h"
#include "desktop/src/release_control/control_state.h"
#include "desktop/src/ui_patch/error_log.h"
#include "desktop/src/ui_patch/paths.h"
#include "desktop/src/ui_patch/ui_patch_state.h"
#include "desktop/src/ui_patch/utc_stamp.h"
#include "platform/core/app.h"

namespace movark::ui_patch {

namespace fs = std::filesystem;
using platform::Json;
using platform::make_error;
using platform::Result;

namespace {

// Bounds reading a previous marker, manifest or signature kept for undoing.
constexpr std::size_t kUndoReadLimit = 64u << 20;

ManifestGate gate_of(const UiPatchEnv& env) {
  ManifestGate gate;
  gate.pubkey = env.pubkey;
  gate.control = env.control;
  gate.ui_folder = env.ui_folder;
  gate.site_host = env.site_host;
  return gate;
}

// Logging needs the folder `ui`; without it the entry is dropped silently.
void log_in(const UiPatchEnv& env, std::string_view tag, std::string_view message) {
  if (env.ui_folder) append_error_log_in(*env.ui_folder, tag, message);
}

Result<UiManifest> load_logged(const UiPatchEnv& env, std::string_view manifest,
                               std::string_view signature, std::string_view tag) {
  auto loaded = load_ui_manifest(manifest, signature, gate_of(env));
  if (!loaded) log_in(env, tag, loaded.error());
  return loaded;
}

Result<void> create_objects_folder(const UiPatchEnv& env, const fs::path& objects) {
  auto made = platform::os::create_dirs(objects, 0755, env.faults);
  if (!made) return make_error("dizin açılamadı: " + made.error());
  return {};
}

// std::set iterates in sorted order, so the array is sorted and free of duplicates.
Json sorted_texts(const std::set<std::string>& texts) {
  Json out = Json::array();
  for (const auto& t : texts) out.push_back(t);
  return out;
}

// The exclusive lock keeps the swap apart from status's shared read; null clears the active
// manifest, and nothing happens without UiPatchState.
void set_active(const UiPatchEnv& env, std::shared_ptr<const UiManifest> manifest) {
  if (!env.state) return;
  std::unique_lock lock(env.state->active_lock);
  env.state->active = std::move(manifest);
}

// A file as it was before activation began, to put back when a later write fails.
struct Previous {
  fs::path file;
  std::optional<std::string> bytes;  // none: the file was not there (or not readable)

  static Previous of(const fs::path& file) {
    // The previous content is read up to kUndoReadLimit; any failed read leaves bytes empty, which
    // restore treats as a file to delete.
    auto text = platform::os::read_file_limited(file, kUndoReadLimit);
    return Previous{file, text ? std::optional<std::string>(std::move(*text)) : std::nullopt};
  }
  // Failures while restoring are ignored: it runs only on an error path whose own error is what
  // the caller reports.
  void restore(const FsFaults* faults) const {
    if (bytes)
      (void)write_store_file(file, *bytes, faults);
    else
      (void)platform::os::remove_file(file, faults);
  }
};

}  // namespace

UiPatchEnv ui_patch_env(platform::App& app, const std::optional<std::string>& pubkey) {
  UiPatchEnv env;
  // When the data folder cannot be read its reason is kept in ui_folder; commands that need the
  // folder then fail with that reason or answer false.
  if (auto data = app.app_data_dir())
    env.ui_folder = ui_dir_in(*data);
  else
    env.ui_folder = make_error("app_data_dir okunamadı: " + data.error());
  env.pubkey = pubkey;
  // With no ControlState the server-side switch is not consulted, and with no UiPatchState the
  // active manifest is neither reported nor set.
  env.control = app.try_state<release_control::ControlState>().get();
  env.state = app.try_state<UiPatchState>().get();
  // Objects come from the site origin, port included.
  env.site_host = std::string(build_options::kSiteHost) + build_options::kServicePortSuffix;
  return env;
}

Json ui_patch_status(const UiPatchEnv& env) {
  Json active_hash = nullptr;
  if (env.state) {
    std::shared_lock lock(env.state->active_lock);
    if (env.state->active) active_hash = env.state->active->frontendHash;
  }
  // Without the folder `ui` there is nothing to read: never the working directory.
  std::optional<PendingMarker> marker;
  std::set<std::string> blocked;
  if (env.ui_folder) {
    marker = read_pending_marker(*env.ui_folder);
    blocked = load_blocked_hashes(*env.ui_folder);
  }
  Json out = Json::object();
  out["nativeVersion"] = std::string(kProgramVersion);
  out["activeHash"] = active_hash;
  out["pendingHash"] = marker ? Json(marker->hash) : Json(nullptr);
  out["blocked"] = sorted_texts(blocked);
  // enabled tells only whether an updater key is configured; every signed command fails in the
  // gate without one.
  out["enabled"] = env.pubkey.has_value();
  return out;
}

Result<Json> ui_patch_prepare(const UiPatchEnv& env, std::string_view manifest_text,
                              std::string_view signature) {
  auto manifest = load_logged(env, manifest_text, signature, "prepare");
  if (!manifest) return make_error(manifest.error());
  if (!env.ui_folder) return make_error(env.ui_folder.error());
  const fs::path objects = *env.ui_folder / kObjectsFolder;
  if (auto made = create_objects_folder(env, objects); !made) return make_error(made.error());

  // Digests are deduplicated, so files sharing content are checked and listed once.
  std::set<std::string> digests;
  for (const auto& [path, entry] : manifest->files) digests.insert(entry.sha256);
  Json missing = Json::array();
  uint64_t reused = 0;
  // Each stored object is hashed again, and one whose content no longer matches its name is
  // removed to be fetched anew. Two digests with one valid object on disk give reused 1 and
  // missing holding the other.
  for (const auto& digest : digests) {
    const fs::path file = objects / digest;
    auto actual = file_sha256_hex(file);
    if (actual && *actual == digest) {
      ++reused;
    } else {
      (void)platform::os::remove_file(file, env.faults);
      missing.push_back(digest);
    }
  }
  Json out = Json::object();
  out["frontendHash"] = manifest->frontendHash;
  out["objectsBaseUrl"] = manifest->objectsBaseUrl;
  out["missing"] = std::move(missing);
  out["reused"] = reused;
  return out;
}

Result<Json> ui_patch_put_object(const UiPatchEnv& env, std::string_view sha256,
                                 std::string_view data) {
  // Checks run cheapest first: digest shape, decoding, size, then the hash of the decoded bytes,
  // all before the folder is touched.
  if (!is_hex_digest(sha256)) return make_error("geçersiz sha256");
  auto bytes = common::decode_base64(data);
  if (!bytes) return make_error("base64 çözülemedi: " + bytes.error());
  if (bytes->size() > kMaxFileBytes) return make_error("parça çok büyük");
  if (sha256_hex(*bytes) != sha256) {
    std::string text = "sha256 uyuşmadı: " + std::string(sha256);
    log_in(env, "put_object", text);
    return make_error(text);
  }
  if (!env.ui_folder) return make_error(env.ui_folder.error());
  const fs::path objects = *env.ui_folder / kObjectsFolder;
  if (auto made = create_objects_folder(env, objects); !made) return make_error(made.error());
  // The cap counts what is already stored plus this object, so storing the same object again still
  // needs room for it.
  if (directory_size(objects) + bytes->size() > kMaxObjectFolderBytes) {
    const std::string text = "nesne dizini tavanı aşıldı";
    log_in(env, "put_object", text);
    return make_error(text);
  }

  const std::string name(sha256);
  platform::os::AtomicStage stage = platform::os::AtomicStage::Open;
  platform::os::AtomicWriteOptions options;
  // The write goes through the `.part` twin; on failure stage names the step (open, write or
  // rename) that failed, which selects the message.
  options.twin = objects / (name + ".part");
  options.faults = env.faults;
  options.failed_stage = &stage;
  if (auto stored = platform::os::write_atomic(objects / name, *bytes, options); !stored) {
    switch (stage) {
      case platform::os::AtomicStage::Open:
        return make_error("geçici dosya açılamadı: " + stored.error());
      case platform::os::AtomicStage::Write:
        return make_error("geçici dosya yazılamadı: " + stored.error());
      case platform::os::AtomicStage::Rename:
        return make_error("nesne taşınamadı: " + stored.error());
    }
  }
  return Json(true);
}

Result<Json> ui_patch_activate(const UiPatchEnv& env, std::string_view manifest_text,
                               std::string_view signature) {
  auto loaded = load_logged(env, manifest_text, signature, "activate");
  if (!loaded) return make_error(loaded.error());
  if (!env.ui_folder) return make_error(env.ui_folder.error());
  const fs::path& ui = *env.ui_folder;
  const fs::path objects = ui / kObjectsFolder;
  auto manifest = std::make_shared<const UiManifest>(std::move(*loaded));

  // Every object is hashed again before any file changes, so a missing or altered object leaves
  // the current patch untouched.
  for (const auto& [path, entry] : manifest->files) {
    auto actual = file_sha256_hex(objects / entry.sha256);
    if (!actual || *actual != entry.sha256) return make_error("parça eksik ya da bozuk: " + path);
  }

  // The three files are each replaced atomically; a failure part-way puts the
  // earlier ones back, so the previous patch keeps starting as it did.
  const Previous pending = Previous::of(ui / kPendingFile);
  const Previous active_json = Previous::of(ui / kActiveManifestFile);
  // The marker holds the hash followed by ":0" and is written first; the manifest is stored as
  // received, the signature with surrounding Unicode whitespace trimmed.
  if (auto w = write_store_file(ui / kPendingFile, manifest->frontendHash + ":0", env.faults); !w)
    return make_error("pending yazılamadı: " + w.error());
  if (auto w = write_store_file(ui / kActiveManifestFile, manifest_text, env.faults); !w) {
    pending.restore(env.faults);
    return make_error("manifest yazılamadı: " + w.error());
  }
  if (auto w = write_store_file(ui / kActiveSignatureFile, common::trim_unicode_space(signature),
                                env.faults);
      !w) {
    active_json.restore(env.faults);
    pending.restore(env.faults);
    return make_error("imza yazılamadı: " + w.error());
  }
  // The floor is raised only after all three files are written, so a failed activation never
  // raises the floor later manifests are compared against.
  if (manifest->generatedAt) raise_manifest_floor(ui, *manifest->generatedAt, env.faults);

  std::set<std::string> digests;
  for (const auto& [path, entry] : manifest->files) digests.insert(entry.sha256);
  std::error_code ec;
  // Pruning is best effort: an unlistable folder prunes nothing, and a listing error stops the
  // scan but the names gathered so far are still pruned. Names that are not valid UTF-8 are never
  // candidates.
  fs::directory_iterator it(objects, ec), end;
  if (!ec) {
    std::vector<std::string> names;
    for (; it != end; it.increment(ec)) {
      if (ec) break;
      std::string name = it->path().filename().string();
      if (common::validate_utf8(name)) names.push_back(std::move(name));
    }
    for (const auto& name : collect_unreferenced_objects(names, digests))
      (void)platform::os::remove_file(objects / name, env.faults);
  }

  set_active(env, manifest);
  Json out = Json::object();
  out["applied"] = true;
  out["frontendHash"] = manifest->frontendHash;
  return out;
}

Json ui_patch_confirm(const UiPatchEnv& env) {
  if (!env.ui_folder) return false;
  const fs::path file = *env.ui_folder / kPendingFile;
  std::error_code ec;
  // symlink_status sees a link itself, so a dangling link still counts as a marker to delete.
  if (!fs::exists(fs::symlink_status(file, ec))) return false;  // no marker: nothing deleted
  return platform::os::remove_file(file, env.faults).ok();
}

Json ui_patch_rollback(const UiPatchEnv& env) {
  if (!env.ui_folder) return false;
  // The result of removing the files is not checked: the answer is true whenever the folder `ui`
  // is known, and the active manifest is cleared either way.
  remove_active_patch(*env.ui_folder, env.faults);
  set_active(env, nullptr);
  return true;
}

}  // namespace movark::ui_patch
