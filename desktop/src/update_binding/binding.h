#pragma once
// How the program configures the updater plug-in: the release-manifest
// endpoint and the key from the configuration, quiet install ("/S"), the
// fixed User-Agent, the comparator over the shared ControlState, and the
// program's own check of the downloaded installer bytes.

#include <memory>
#include <string>

#include "desktop/config/app_context.h"
#include "desktop/src/release_control/control_state.h"
#include "platform/plugins/updater.h"

namespace movark::update_binding {

inline constexpr const char* kUserAgentInvalid = "static User-Agent header is valid";

// Fails with kUserAgentInvalid for a User-Agent that is not a valid header
// value (a constant: it cannot happen with the program's own).
platform::Result<platform::plugins::UpdaterConfig> updater_plugin_config(
    const config::AppContext& context, const std::string& user_agent, const std::string& pubkey,
    std::shared_ptr<release_control::ControlState> control);

}  // namespace movark::update_binding
