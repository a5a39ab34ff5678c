#pragma once
// Carries a checked release and its downloaded installer from the update
// check to the download to the install. Each field has its own lock.

#include <mutex>
#include <optional>
#include <string>

namespace movark::app_update {

// The release the last successful check offered, as the updater described it.
struct FoundUpdate {
  std::string version;
  std::string current_version;
  std::string download_url;
  std::string signature;
};

// Installer bytes already verified against the release signature.
struct DownloadedUpdate {
  std::string version;
  std::string bytes;
};

struct UpdateSlot {
  std::mutex found_update_lock;
  std::optional<FoundUpdate> found_update;
  std::mutex downloaded_lock;
  std::optional<DownloadedUpdate> downloaded;
};

}  // namespace movark::app_update
