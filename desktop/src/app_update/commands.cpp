/*
 * Runs the update flow across three calls that share an UpdateSlot. The check asks the updater,
 * verifies the offered release's signature with the configured public key, and records the offer
 * or clears it. The download streams progress events and stores the installer bytes tagged with
 * the offered version. The install takes those bytes, requires their version to match the current
 * offer and hands them to the updater; download and install both fail with kCheckFirst when no
 * offer is recorded.
 */
#include "desktop/src/app_update/commands.h"

#include <mutex>

#include "desktop/src/ui_patch/error_log.h"
#include "desktop/src/update_binding/release_signature.h"
#include "desktop/src/update_binding/semver.h"

namespace movark::app_update {

namespace {

void log_line(const CheckInputs& in, const std::string& message) {
  if (in.ui_folder) ui_patch::append_error_log_in(*in.ui_folder, kLogTag, message);
}

FoundUpdate to_found(const platform::plugins::OfferedRelease& offered) {
  return {offered.version, offered.current_version, offered.download_url, offered.signature};
}

}  // namespace

std::string version_mismatch(const std::string& downloaded, const std::string& offered) {
  return "indirilen " + downloaded + ", bekleyen " + offered;
}

platform::Result<platform::Json> desktop_update_check(const CheckInputs& in) {
  auto checked = in.updater.check();

  std::optional<std::string> refusal;
  {
    std::unique_lock lock(in.control.lock);
    // Takes and clears the pending updater error, so each one is logged once, and does so even
    // when the check itself failed.
    refusal = std::exchange(in.control.updater_error, std::nullopt);
  }
  if (refusal) log_line(in, *refusal);
  if (!checked) return platform::make_error(checked.error());

  std::optional<FoundUpdate> offered;
  if (*checked) {
    // An offer that cannot be verified for lack of a key fails the check instead of being
    // accepted.
    if (!in.pubkey) return platform::make_error(kNoPubkey);
    auto version = update_binding::parse_semver((*checked)->version);
    if (!version) return platform::make_error(version.error());
    auto verified =
        update_binding::verify_release_signature(*version, (*checked)->signature, *in.pubkey);
    // A bad signature is only logged: offered stays empty, so the check answers null and the slot
    // forgets any earlier offer, as if no update existed.
    if (verified) {
      offered = to_found(**checked);
    } else {
      log_line(in, verified.error());
    }
  }

  {
    std::lock_guard lock(in.slot.found_update_lock);
    in.slot.found_update = offered;
  }
  {
    std::lock_guard lock(in.slot.downloaded_lock);
    // An installer only survives a check that offers the same version; a stored 1.2.0 download is
    // dropped when the check now offers 1.3.0 or nothing.
    if (in.slot.downloaded && (!offered || in.slot.downloaded->version != offered->version))
      in.slot.downloaded.reset();
  }
  if (!offered) return platform::Json(nullptr);
  platform::Json info = platform::Json::object();
  info["version"] = offered->version;
  info["currentVersion"] = offered->current_version;
  return info;
}

platform::Result<platform::Json> desktop_update_download(
    const platform::plugins::Updater& updater, UpdateSlot& slot,
    const std::function<void(const platform::Json&)>& send, const std::function<bool()>& stop) {
  std::optional<FoundUpdate> found;
  {
    std::lock_guard lock(slot.found_update_lock);
    // Copied under the lock and released at once, so a check can run during the long download.
    found = slot.found_update;
  }
  if (!found) return platform::make_error(kCheckFirst);

  bool started = false;
  auto on_chunk = [&](std::size_t chunk, std::optional<uint64_t> announced) {
    // started makes Started go out once, before the first Progress, carrying the announced length
    // or null.
    if (!started) {
      started = true;
      platform::Json length = announced ? platform::Json(*announced) : platform::Json(nullptr);
      send({{"event", "Started"}, {"data", {{"contentLength", length}}}});
    }
    send({{"event", "Progress"}, {"data", {{"chunkLength", static_cast<uint64_t>(chunk)}}}});
  };
  auto on_finish = [&] { send({{"event", "Finished"}}); };
  platform::plugins::OfferedRelease release{found->version, found->current_version,
                                            found->download_url, found->signature};
  auto bytes = updater.download(release, on_chunk, on_finish, stop);
  if (!bytes) return platform::make_error(bytes.error());

  // Tagged with the version the download started from; if a check replaces the offer meanwhile,
  // install sees the mismatch.
  DownloadedUpdate downloaded{found->version, std::move(*bytes)};
  {
    std::lock_guard lock(slot.downloaded_lock);
    slot.downloaded = std::move(downloaded);
  }
  return platform::Json(nullptr);
}

platform::Result<platform::Json> desktop_update_install(const platform::plugins::Updater& updater,
                                                        UpdateSlot& slot, platform::App& app) {
  std::optional<FoundUpdate> found;
  {
    std::lock_guard lock(slot.found_update_lock);
    found = slot.found_update;
  }
  if (!found) return platform::make_error(kCheckFirst);

  std::optional<DownloadedUpdate> taken;
  {
    std::lock_guard lock(slot.downloaded_lock);
    // exchange empties the slot, so a second install running at the same time finds nothing and
    // fails with kDownloadFirst.
    taken = std::exchange(slot.downloaded, std::nullopt);
  }
  if (!taken) return platform::make_error(kDownloadFirst);
  if (taken->version != found->version)
    return platform::make_error(version_mismatch(taken->version, found->version));

  auto installed = updater.install(app, taken->bytes);
  if (installed) return platform::Json(nullptr);  // the app is exiting

  // Nothing started: keep the verified installer for the next try, unless a
  // newer download took its place meanwhile.
  {
    std::lock_guard lock(slot.downloaded_lock);
    if (!slot.downloaded) slot.downloaded = std::move(taken);
  }
  return platform::make_error(installed.error());
}

}  // namespace movark::app_update
