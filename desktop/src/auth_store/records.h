#pragma once
// The signed-in session as it travels between the page, auth.bin and the
// service: the account (StoredUser) and the account with its tokens
// (StoredAuth). Member order is the order of the JSON keys when written.
// Values are kept exactly as given: nothing is trimmed or case-folded.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/types.h"
#include "platform/json/record.h"
#include "platform/json/strict.h"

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

// How this store and the service requests read their records: object or
// array form (at least `array_min` values), unknown keys skipped, a field
// given twice refused, and the value's error as it stands ("invalid type:
// null, expected a boolean"), without the key.
constexpr platform::json::RecordSpec session_record(std::string_view name,
                                                    std::span<const platform::json::Field> fields,
                                                    std::size_t array_min) {
  return {name, fields, false, true, array_min, false};
}
// One JSON value, blanks around it and nothing else; a repeated key is left
// for the record reader to judge.
platform::Result<platform::Json> parse_record_text(std::string_view text);

// Readers by session_record.
platform::Result<StoredUser> stored_user_from_json(const platform::Json& value);
platform::Result<StoredUser> stored_user_from_json(std::string_view text);
// JSON null: no user; anything else as stored_user_from_json.
platform::Result<std::optional<StoredUser>> optional_stored_user_from_json(
    const platform::Json& value);
platform::Result<StoredAuth> stored_auth_from_json(const platform::Json& value);
platform::Result<StoredAuth> stored_auth_from_json(std::string_view text);

// The nine keys, in order; absent optionals as null.
platform::Json stored_user_to_json(const StoredUser& user);
// Compact JSON text; the plain text of auth.bin.
std::string stored_auth_to_json(const StoredAuth& auth);

bool role_allowed(std::string_view role,
                  const std::optional<std::vector<std::string>>& extra_roles);
bool stored_auth_is_valid(const StoredAuth& auth);

}  // namespace movark::auth_store
