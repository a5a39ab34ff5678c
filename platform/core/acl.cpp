/*
 * Implements the permission checks that each page call passes before any handler runs. A call must
 * come from an own-origin page, then either falls under the open mode for non-framework commands
 * or needs an exact window-label grant. The origin test matches the URL prefix strictly.
 */
#include "platform/core/acl.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool is_framework_command(const std::string& command) { return command.rfind("plugin:", 0) == 0; }

bool acl_admits(const Acl& acl, const std::string& command, const std::string& window_label,
                bool own_origin) {
  if (!own_origin) return false;
  if (acl.mode == Acl::Mode::OwnCommandsOpen && !is_framework_command(command)) return true;
  auto it = acl.grants.find(command);
  if (it == acl.grants.end()) return false;
  return std::find(it->second.begin(), it->second.end(), window_label) != it->second.end();
}

std::string acl_refusal(const std::string& command) {
  return "Command " + command + " not allowed by ACL";
}

bool is_own_origin(const std::string& url, const std::string& scheme) {
  const std::string rest = "://localhost";
  if (scheme.empty() || url.size() < scheme.size() + rest.size()) return false;
  for (size_t i = 0; i < scheme.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) !=
        std::tolower(static_cast<unsigned char>(scheme[i])))
      return false;
  }
  if (url.compare(scheme.size(), rest.size(), rest) != 0) return false;
  size_t end = scheme.size() + rest.size();
  if (end == url.size()) return true;
  char next = url[end];
  return next == '/' || next == '?' || next == '#';
}

}  // namespace platform
