#pragma once
// The signed-in session as it travels between the page, auth.bin and the
// service: the account (StoredUser) and the account with its tokens
// (StoredAuth). Member order is the order of the JSON keys when written.
// Values are kept exactly as given: nothing is trimmed or case-folded.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/src/auth_store/strict_json.h"
#include "platform/core/result.h"
#include "platform/core/types.h"

namespace movark::auth_store {

struct StoredUser {
  std::string id;  // also read under "_id"; always written as "id"
  std::string name;
  std::string email;
  std::optional<std::string> phone;
  std::string role;
  std::optional<std::vector<std::string>> extraRoles;
  bool isActive = true;
  std::optional<std::string> avatar;
  std::string createdAt;
  bool operator==(const StoredUser&) const = default;
};

struct StoredAuth {
  StoredUser user;
  std::string token;
  std::optional<std::string> refreshToken;  // never goes back to the page
  bool operator==(const StoredAuth&) const = default;
};

// Readers: object or array form; unknown keys skipped, a field given twice refused.
platform::Result<StoredUser> stored_user_from_json(const JsonSource& src);
platform::Result<StoredUser> stored_user_from_json(std::string_view text);
// JSON null: no user; anything else as stored_user_from_json.
platform::Result<std::optional<StoredUser>> optional_stored_user_from_json(const JsonSource& src);
platform::Result<StoredAuth> stored_auth_from_json(const JsonSource& src);
// From text: JSON blanks may surround the value, nothing else may follow it.
platform::Result<StoredAuth> stored_auth_from_json(std::string_view text);

// The nine keys, in order; absent optionals as null.
nlohmann::ordered_json stored_user_to_json(const StoredUser& user);
// Compact JSON text; the plain text of auth.bin.
std::string stored_auth_to_json(const StoredAuth& auth);

bool role_allowed(std::string_view role,
                  const std::optional<std::vector<std::string>>& extra_roles);
bool stored_auth_is_valid(const StoredAuth& auth);

}  // namespace movark::auth_store
