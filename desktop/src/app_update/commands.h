#pragma once
// The program-update commands. All three run on the run time's blocking pool
// and block their thread while the updater works; UpdateSlot carries the
// offered release and the verified installer between them. Each slot lock is
// held only for a copy, a replacement or a take.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "desktop/src/app_update/update_slot.h"
#include "desktop/src/release_control/control_state.h"
#include "platform/core/app.h"
#include "platform/core/result.h"
#include "platform/plugins/updater.h"

namespace movark::app_update {

inline constexpr const char* kCheckFirst = "önce güncelleme denetimi gerekli";
inline constexpr const char* kDownloadFirst = "önce indirme gerekli";
inline constexpr const char* kNoPubkey = "updater pubkey yapılandırılmamış";
inline constexpr const char* kLogTag = "updater-binding";
// "indirilen {}, bekleyen {}"
std::string version_mismatch(const std::string& downloaded, const std::string& offered);

struct CheckInputs {
  const platform::plugins::Updater& updater;
  UpdateSlot& slot;
  release_control::ControlState& control;
  std::optional<std::string> pubkey;               // the configured key, none when absent
  std::optional<std::filesystem::path> ui_folder;  // where the diagnostic log lives
};

// null, or {"version", "currentVersion"}; a rejection text otherwise.
platform::Result<platform::Json> desktop_update_check(const CheckInputs& in);

// Streams {"event":"Started","data":{"contentLength":n|null}}, then
// {"event":"Progress","data":{"chunkLength":n}} per chunk, then
// {"event":"Finished"} through `send`; answers null. The transfer ends early,
// with an error, once `stop` answers true (the program is quitting).
platform::Result<platform::Json> desktop_update_download(
    const platform::plugins::Updater& updater, UpdateSlot& slot,
    const std::function<void(const platform::Json&)>& send, const std::function<bool()>& stop = {});

// Never answers on success: the installer has started and the app exits.
// A failed install puts the installer back, so a retry needs no new download.
platform::Result<platform::Json> desktop_update_install(const platform::plugins::Updater& updater,
                                                        UpdateSlot& slot, platform::App& app);

}  // namespace movark::app_update
