#pragma once
// The page-side bridge script (platform/bridge/bridge.js, embedded by the
// build). Its contract is written at the top of bridge.js.

#include <string_view>

namespace platform {

std::string_view bridge_script();

// Name of the native message handler and of the isolated script world that
// alone can reach it.
inline constexpr const char* kBridgeHandlerName = "__native__";
inline constexpr const char* kBridgeWorldName = "native-bridge";
// Prefix that makes the script act as the relay in the isolated world.
inline constexpr std::string_view kBridgeRelayPrefix =
    "globalThis.__nativeBridgeRole = \"relay\";\n";

}  // namespace platform
