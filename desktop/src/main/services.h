#pragma once
// What the shell's handlers need from outside the app: held by the set-up hook
// and the dispatcher, handed in at start-up (tests hand in doubles).

#include <memory>
#include <optional>
#include <string>

#include "platform/os/opener.h"

namespace movark::shell {

struct ShellServices {
  std::shared_ptr<platform::os::Opener> opener = std::make_shared<platform::os::SystemOpener>();
  // The updater key of the configuration, filled in by configure_app (none: not configured).
  std::optional<std::string> updater_pubkey;
};

}  // namespace movark::shell
