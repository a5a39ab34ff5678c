#pragma once
// The program's permission manifest and the resolved command grants of its
// two windows. The platform's permission layer decides every page call by them.

#include <map>
#include <string>
#include <vector>

#include "platform/core/acl.h"

namespace movark::config {

struct Permission {
  std::string identifier;
  std::vector<std::string> commands_allow;
  std::vector<std::string> commands_deny;
};

struct PermissionManifest {
  std::vector<std::string> default_set;
  std::map<std::string, Permission> permissions;
};

struct CommandGrant {
  bool local = true;  // the page was served by the program itself
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
};

// The 28 names of the program's own manifest, in table order.
const std::vector<std::string>& app_command_names();
// "allow-" / "deny-" followed by the name with "_" written as "-".
std::string permission_identifier(const std::string& prefix, const std::string& command);

PermissionManifest app_acl_manifest();
std::map<std::string, std::vector<CommandGrant>> resolved_command_grants();

// The grants in the form the platform's permission layer takes.
platform::Acl to_platform_acl(const std::map<std::string, std::vector<CommandGrant>>& grants);

}  // namespace movark::config
