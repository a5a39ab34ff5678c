#pragma once
// The permission layer: decides whether a page may call a command before the
// command handler sees it. A refused call never reaches any handler.

#include <map>
#include <string>
#include <vector>

namespace platform {

struct Acl {
  enum class Mode {
    // Every command, the program's own included, needs a grant for the window.
    Manifest,
    // The program has no manifest of its own: its commands pass from its own
    // pages in any window; framework commands ("plugin:...") still need a grant.
    OwnCommandsOpen,
  };
  Mode mode = Mode::Manifest;
  // Command name → window labels that may call it (each matched as the whole label).
  std::map<std::string, std::vector<std::string>> grants;
};

bool is_framework_command(const std::string& command);

// `own_origin`: the calling page was served by the program's own scheme.
bool acl_admits(const Acl& acl, const std::string& command, const std::string& window_label,
                bool own_origin);

// Rejection text of a refused call.
std::string acl_refusal(const std::string& command);

// True when `url` is "<scheme>://localhost" followed by nothing, "/", "?" or "#".
// The scheme compares without regard to case, the host exactly as the engine wrote it.
bool is_own_origin(const std::string& url, const std::string& scheme);

}  // namespace platform
