#pragma once
// What the shell's handlers need from outside the app: held by the set-up hook
// and the dispatcher, handed in at start-up (tests hand in doubles).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/os/opener.h"
#include "platform/plugins/updater.h"

namespace movark::common {

struct ShellServices {
  std::shared_ptr<platform::os::Opener> opener = std::make_shared<platform::os::SystemOpener>();
  // Starts the downloaded installer.
  std::shared_ptr<platform::plugins::ProcessLauncher> launcher =
      std::make_shared<platform::plugins::SpawnLauncher>();
  // Tests point the updater at a loopback server and shrink its limits.
  std::function<void(platform::plugins::UpdaterConfig&)> adjust_updater;

  // Filled in by start-up: the updater plug-in's instance and the configured key.
  std::shared_ptr<const platform::plugins::Updater> updater;
  std::optional<std::string> updater_pubkey;
};

}  // namespace movark::common
