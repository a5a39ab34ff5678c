#pragma once
// The page's UI-patch commands. All run on the event-loop thread, one at a
// time; answers that are objects are built member by member in field order.
//
//   ui_patch_status                          → UiPatchStatus (never fails)
//   ui_patch_prepare   (manifest, signature) → UiPatchPrepareResult
//   ui_patch_put_object (sha256, data)       → true
//   ui_patch_activate  (manifest, signature) → UiPatchActivateResult
//   ui_patch_confirm                         → whether `pending` was deleted
//   ui_patch_rollback                        → true (false: no folder `ui`)

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/src/ui_patch/manifest.h"
#include "desktop/src/ui_patch/store.h"
#include "platform/core/result.h"
#include "platform/core/types.h"

namespace platform {
class App;
}

namespace movark::ui_patch {

// What the commands read besides their arguments; the binder builds it.
struct UiPatchEnv {
  platform::Result<std::filesystem::path> ui_folder =
      platform::make_error("app_data_dir okunamadı");
  std::optional<std::string> pubkey;                       // the updater key
  const release_control::ControlState* control = nullptr;  // null: not registered
  UiPatchState* state = nullptr;                           // null: not registered
  std::string site_host;             // host of the updater endpoint, with ":port" when not 443
  const FsFaults* faults = nullptr;  // tests fail steps here
};

// The environment of the running app: its folder `ui`, its managed states,
// the build's site host and the given key.
UiPatchEnv ui_patch_env(platform::App& app, const std::optional<std::string>& pubkey);

platform::Json ui_patch_status(const UiPatchEnv& env);
platform::Result<platform::Json> ui_patch_prepare(const UiPatchEnv& env, std::string_view manifest,
                                                  std::string_view signature);
platform::Result<platform::Json> ui_patch_put_object(const UiPatchEnv& env, std::string_view sha256,
                                                     std::string_view data);
platform::Result<platform::Json> ui_patch_activate(const UiPatchEnv& env, std::string_view manifest,
                                                   std::string_view signature);
platform::Json ui_patch_confirm(const UiPatchEnv& env);
platform::Json ui_patch_rollback(const UiPatchEnv& env);

}  // namespace movark::ui_patch
