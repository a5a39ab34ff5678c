/*
 * Puts a verified release-control document into force and answers whether UI patches may run.
 * release_control_apply and boot_release_control both verify through the store module and then
 * call apply_release_control. That function computes the bucket, flags a blocked version, evicts a
 * forbidden active patch and finally swaps the document into ControlState. ui_patch_allowed reads
 * the document in force under the shared lock, so it sees either the old document or the new one,
 * whole.
 */
#include "desktop/src/release_control/apply.h"

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>

#include "desktop/src/common/utf8.h"
#include "desktop/src/ui_patch/error_log.h"
#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/paths.h"
#include "desktop/src/ui_patch/store.h"
#include "desktop/src/ui_patch/ui_patch_state.h"
#include "platform/core/app.h"
#include "platform/os/fs.h"

namespace movark::release_control {

using platform::Json;
using platform::make_error;
using platform::Result;

namespace {

constexpr std::string_view kKillSwitchTag = "kill-switch";
constexpr std::string_view kBootTag = "release-control";
// Stored texts are small; this only keeps a stray huge file out of memory.
constexpr std::size_t kStoredReadLimit = 16 * 1024 * 1024;

// Only the entries are trimmed: entry " 1.0.21 " matches "1.0.21", but entry "1.0.21" does not
// match " 1.0.21".
bool listed(const std::vector<std::string>& entries, std::string_view value) {
  for (const std::string& entry : entries) {
    if (common::trim_unicode_space(entry) == value) return true;
  }
  return false;
}

void log(const ReleaseControlEnv& env, std::string_view tag, std::string_view message) {
  if (env.data_dir) ui_patch::append_error_log_in(ui_patch::ui_dir_in(*env.data_dir), tag, message);
}

// An unreadable file, a failed limited read or text that is not valid UTF-8 all give nullopt,
// which the boot check treats as no stored document.
std::optional<std::string> read_text(const std::filesystem::path& file) {
  auto bytes = platform::os::read_file_limited(file, kStoredReadLimit);
  if (!bytes || !common::validate_utf8(*bytes)) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace

ReleaseControlEnv release_control_env(const platform::App& app,
                                      const std::optional<std::string>& pubkey) {
  ReleaseControlEnv env;
  if (auto dir = app.app_data_dir()) env.data_dir = *dir;
  env.pubkey = pubkey;
  return env;
}

bool ui_patch_allowed(const ReleaseControl* control, std::string_view frontend_hash) {
  // With no document in force there is no restriction, so patches are allowed until one is
  // applied.
  if (control == nullptr) return true;
  if (!control->uiPatch.enabled) return false;
  return !listed(control->uiPatch.blockedHashes, frontend_hash);
}

bool ui_patch_allowed(const ControlState& state, std::string_view frontend_hash) {
  // The pointer is copied under the read lock and checked after the lock is released. The
  // shared_ptr keeps the document alive even if apply swaps in another one meanwhile.
  std::shared_ptr<const ReleaseControl> control;
  {
    std::shared_lock read(state.lock);
    control = state.control;
  }
  return ui_patch_allowed(control.get(), frontend_hash);
}

Json to_json(const ReleaseControlApplyResult& r) {
  Json out = Json::object();
  out["applied"] = r.applied;
  out["rolloutPercent"] = r.rolloutPercent;
  out["installBucket"] = r.installBucket;
  out["uiPatchEnabled"] = r.uiPatchEnabled;
  out["blocked"] = r.blocked;
  out["uiPatchEvicted"] = r.uiPatchEvicted;
  return out;
}

ReleaseControlApplyResult apply_release_control(const ReleaseControlEnv& env,
                                                ControlState& control_state,
                                                ui_patch::UiPatchState& patch_state,
                                                const ReleaseControl& control) {
  ReleaseControlApplyResult result;
  result.rolloutPercent = control.rolloutPercent;
  result.uiPatchEnabled = control.uiPatch.enabled;
  // The bucket is computed before any lock is taken, because install_id itself takes
  // ControlState's lock and would block if that lock were already held.
  result.installBucket = compute_install_bucket(env, control_state);
  result.blocked = listed(control.blockedVersions, kProgramVersion);

  // The hash is copied out so that the file removal and the logging below run without the patch
  // lock.
  std::optional<std::string> active_hash;
  {
    std::shared_lock read(patch_state.active_lock);
    if (patch_state.active) active_hash = patch_state.active->frontendHash;
  }
  // When the document switches patches off or blocks this hash, the patch is removed from disk
  // (only when there is a data directory) and then cleared in memory under the write lock.
  if (active_hash && !ui_patch_allowed(&control, *active_hash)) {
    if (env.data_dir) ui_patch::remove_active_patch(ui_patch::ui_dir_in(*env.data_dir), env.faults);
    {
      std::unique_lock write(patch_state.active_lock);
      patch_state.active.reset();
    }
    log(env, kKillSwitchTag, "etkin yama sunucu tarafından kapatıldı: " + *active_hash);
    result.uiPatchEvicted = true;
  }

  auto kept = std::make_shared<const ReleaseControl>(control);
  {
    std::unique_lock write(control_state.lock);
    control_state.install_bucket = result.installBucket;
    control_state.control.swap(kept);
  }
  return result;  // the previous document, now in `kept`, is dropped outside the lock
}

Result<ReleaseControlApplyResult> release_control_apply(const ReleaseControlEnv& env,
                                                        ControlState& control_state,
                                                        ui_patch::UiPatchState& patch_state,
                                                        std::string_view document,
                                                        std::string_view signature) {
  // Any verification failure returns here, before the floor, the files or the state are touched.
  auto control = verify_release_control(env, document, signature);
  if (!control) return make_error(control.error());
  // Verification passed, so generatedAt is a valid stamp.
  raise_release_control_floor(env, *control->generatedAt);
  (void)store_release_control(env, document, signature);
  return apply_release_control(env, control_state, patch_state, *control);
}

void boot_release_control(const ReleaseControlEnv& env, ControlState& control_state,
                          ui_patch::UiPatchState& patch_state) {
  // The bucket is stored even when no document is kept, so ControlState has this install's bucket
  // from start-up on.
  const uint8_t bucket = compute_install_bucket(env, control_state);
  {
    std::unique_lock write(control_state.lock);
    control_state.install_bucket = bucket;
  }
  auto paths = release_control_paths(env);
  if (!paths) return;
  auto document = read_text(paths->document);
  auto signature = read_text(paths->signature);
  // If either half of the pair is missing there is nothing to apply, and nothing is logged or
  // deleted.
  if (!document || !signature) return;

  // Only the signature is trimmed; the document is verified byte for byte as read.
  auto control = verify_release_control(env, *document, common::trim_unicode_space(*signature));
  if (!control) {
    log(env, kBootTag, "kayıtlı fren reddedildi: " + control.error());
    // After deletion, later starts find no document instead of rejecting the same pair again.
    remove_stored_release_control(env);
    return;
  }
  if (apply_release_control(env, control_state, patch_state, *control).uiPatchEvicted)
    log(env, kBootTag, "açılışta kayıtlı fren etkin yamayı düşürdü");
}

}  // namespace movark::release_control
