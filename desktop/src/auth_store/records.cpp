#include "desktop/src/auth_store/records.h"

#include "desktop/src/auth_store/text.h"

namespace movark::auth_store {

using platform::make_error;
using platform::Result;

Result<StoredUser> stored_user_from_json(const JsonSource& src) {
  StoredUser u;
  const std::vector<FieldSpec> fields = {
      {"id", "_id", true, false, read_into(u.id, read_text)},
      {"name", "", true, false, read_into(u.name, read_text)},
      {"email", "", true, false, read_into(u.email, read_text)},
      {"phone", "", false, false, read_into(u.phone, read_optional_text)},
      {"role", "", true, false, read_into(u.role, read_text)},
      {"extraRoles", "", false, true, read_into(u.extraRoles, read_optional_text_list)},
      {"isActive", "", false, true, read_into(u.isActive, read_bool)},
      {"avatar", "", false, true, read_into(u.avatar, read_optional_text)},
      {"createdAt", "", false, true, read_into(u.createdAt, read_text)},
  };
  if (auto r = read_record(src, "StoredUser", fields); !r) return make_error(r.error());
  return u;
}

Result<StoredUser> stored_user_from_json(std::string_view text) {
  auto parsed = parse_strict(text);
  if (!parsed) return make_error(parsed.error());
  return stored_user_from_json(JsonSource(parsed->value, &parsed->repeated));
}

Result<std::optional<StoredUser>> optional_stored_user_from_json(const JsonSource& src) {
  if (src.value().is_null()) return std::optional<StoredUser>();
  auto u = stored_user_from_json(src);
  if (!u) return make_error(u.error());
  return std::optional<StoredUser>(std::move(*u));
}

Result<StoredAuth> stored_auth_from_json(const JsonSource& src) {
  StoredAuth a;
  auto read_user = [](const JsonSource& s) { return stored_user_from_json(s); };
  const std::vector<FieldSpec> fields = {
      {"user", "", true, false, read_into(a.user, read_user)},
      {"token", "", true, false, read_into(a.token, read_text)},
      {"refreshToken", "", false, true, read_into(a.refreshToken, read_optional_text)},
  };
  if (auto r = read_record(src, "StoredAuth", fields); !r) return make_error(r.error());
  return a;
}

Result<StoredAuth> stored_auth_from_json(std::string_view text) {
  auto parsed = parse_strict(text);
  if (!parsed) return make_error(parsed.error());
  return stored_auth_from_json(JsonSource(parsed->value, &parsed->repeated));
}

nlohmann::ordered_json stored_user_to_json(const StoredUser& u) {
  auto opt = [](const auto& o) -> nlohmann::ordered_json {
    if (!o) return nullptr;
    return *o;
  };
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["id"] = u.id;
  j["name"] = u.name;
  j["email"] = u.email;
  j["phone"] = opt(u.phone);
  j["role"] = u.role;
  j["extraRoles"] = opt(u.extraRoles);
  j["isActive"] = u.isActive;
  j["avatar"] = opt(u.avatar);
  j["createdAt"] = u.createdAt;
  return j;
}

std::string stored_auth_to_json(const StoredAuth& a) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  j["user"] = stored_user_to_json(a.user);
  j["token"] = a.token;
  j["refreshToken"] = a.refreshToken ? nlohmann::ordered_json(*a.refreshToken) : nullptr;
  // Texts came from a JSON reader, so they are valid UTF-8; replace keeps dump from throwing.
  return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool role_allowed(std::string_view role, const std::optional<std::vector<std::string>>& extra) {
  if (role == "admin" || role == "vendor" || role == "branchAdmin" || role == "businessAdmin")
    return true;
  if (extra)
    for (const auto& r : *extra)
      if (r == "vendor") return true;
  return false;
}

bool stored_auth_is_valid(const StoredAuth& a) {
  auto filled = [](const std::string& s, std::size_t max) {
    return !is_blank(s) && s.size() <= max;
  };
  const StoredUser& u = a.user;
  if (!filled(a.token, 4096)) return false;
  if (a.refreshToken && a.refreshToken->size() > 4096) return false;
  if (!filled(u.id, 64)) return false;
  if (!filled(u.email, 320)) return false;
  if (!filled(u.name, 200)) return false;
  if (u.role.size() > 32) return false;
  if (!role_allowed(u.role, u.extraRoles)) return false;
  if (u.phone && u.phone->size() > 32) return false;
  if (u.avatar && u.avatar->size() > 2048) return false;
  if (u.extraRoles) {
    if (u.extraRoles->size() > 8) return false;
    for (const auto& r : *u.extraRoles)
      if (r.size() > 32) return false;
  }
  return true;
}

}  // namespace movark::auth_store
