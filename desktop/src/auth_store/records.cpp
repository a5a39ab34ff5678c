/*
 * Converts the session records to and from JSON and decides which records may be kept. Readers run
 * the platform record reader over a field table, and a field's index there selects the case in
 * read_user_field or read_auth_field, so table order and switch order must match. Writers emit
 * every key, and stored_auth_is_valid bounds each text by bytes and requires an allowed role.
 */
#include "desktop/src/auth_store/records.h"

#include "desktop/src/common/utf8.h"

namespace movark::auth_store {

namespace json = platform::json;
using platform::Json;
using platform::make_error;
using platform::Result;

namespace {

// The list's errors name no index, like every other text of these records.
Result<std::vector<std::string>> get_text_list(const Json& value) {
  // The first element that is not a string ends the read with that element's error.
  if (!value.is_array()) return json::invalid_type(value, "a sequence");
  std::vector<std::string> list;
  for (const Json& element : value) {
    auto text = json::get_string(element);
    if (!text) return make_error(text.error());
    list.push_back(std::move(*text));
  }
  return list;
}

Result<std::optional<std::string>> get_optional_text(const Json& value) {
  return json::get_optional(value, json::get_string);
}

// A field's position here is its case number in read_user_field; `_id` is a second name for `id`.
constexpr json::Field kUserFields[] = {
    {"id", true, "_id"}, {"name", true}, {"email", true}, {"phone"},     {"role", true},
    {"extraRoles"},      {"isActive"},   {"avatar"},      {"createdAt"},
};
constexpr json::Field kAuthFields[] = {{"user", true}, {"token", true}, {"refreshToken"}};

Result<void> read_user_field(StoredUser& u, std::size_t field, const Json& v) {
  switch (field) {
    case 0:
      return json::assign(u.id, json::get_string(v));
    case 1:
      return json::assign(u.name, json::get_string(v));
    case 2:
      return json::assign(u.email, json::get_string(v));
    case 3:
      return json::assign(u.phone, get_optional_text(v));
    case 4:
      return json::assign(u.role, json::get_string(v));
    case 5:
      return json::assign(u.extraRoles, json::get_optional(v, get_text_list));
    case 6:
      return json::assign(u.isActive, json::get_bool(v));
    case 7:
      return json::assign(u.avatar, get_optional_text(v));
    // Index 8, createdAt, the last field of the table.
    default:
      return json::assign(u.createdAt, json::get_string(v));
  }
}

Result<void> read_auth_field(StoredAuth& a, std::size_t field, const Json& v) {
  switch (field) {
    case 0:
      return json::assign(a.user, stored_user_from_json(v));
    case 1:
      return json::assign(a.token, json::get_string(v));
    default:
      return json::assign(a.refreshToken, get_optional_text(v));
  }
}

}  // namespace

Result<Json> parse_record_text(std::string_view text) {
  return json::parse(text, {.keep_repeated_keys = true});
}

Result<StoredUser> stored_user_from_json(const Json& value) {
  StoredUser u;
  // The array form needs at least its first 5 values, id through role; the last four may be left
  // off.
  auto given = json::read_record(
      value, session_record("struct StoredUser", kUserFields, 5),
      [&u](std::size_t field, const Json& v) { return read_user_field(u, field, v); });
  if (!given) return make_error(given.error());
  return u;
}

Result<StoredUser> stored_user_from_json(std::string_view text) {
  auto parsed = parse_record_text(text);
  if (!parsed) return make_error(parsed.error());
  return stored_user_from_json(*parsed);
}

Result<std::optional<StoredUser>> optional_stored_user_from_json(const Json& value) {
  return json::get_optional(value, [](const Json& v) { return stored_user_from_json(v); });
}

Result<StoredAuth> stored_auth_from_json(const Json& value) {
  StoredAuth a;
  // Array form: user and token at least; refreshToken may be left off.
  auto given = json::read_record(
      value, session_record("struct StoredAuth", kAuthFields, 2),
      [&a](std::size_t field, const Json& v) { return read_auth_field(a, field, v); });
  if (!given) return make_error(given.error());
  return a;
}

Result<StoredAuth> stored_auth_from_json(std::string_view text) {
  auto parsed = parse_record_text(text);
  if (!parsed) return make_error(parsed.error());
  return stored_auth_from_json(*parsed);
}

Json stored_user_to_json(const StoredUser& u) {
  auto opt = [](const auto& o) -> Json {
    if (!o) return nullptr;
    return *o;
  };
  Json j = Json::object();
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
  Json j = Json::object();
  j["user"] = stored_user_to_json(a.user);
  j["token"] = a.token;
  // Written as null rather than left out, so the text always carries all three keys.
  j["refreshToken"] = a.refreshToken ? Json(*a.refreshToken) : Json(nullptr);
  return json::write(j);
}

bool role_allowed(std::string_view role, const std::optional<std::vector<std::string>>& extra) {
  // Exact, case-sensitive matches: "Admin" or "admin " is refused, since values are never trimmed.
  if (role == "admin" || role == "vendor" || role == "branchAdmin" || role == "businessAdmin")
    return true;
  // Among extra roles only "vendor" grants access, whatever the main role is: role "" with
  // extraRoles ["vendor"] passes.
  if (extra)
    for (const auto& r : *extra)
      if (r == "vendor") return true;
  return false;
}

bool stored_auth_is_valid(const StoredAuth& a) {
  // A text counts as filled when something other than Unicode space remains after trimming; the
  // limit is in bytes, so multi-byte UTF-8 fits fewer characters.
  auto filled = [](const std::string& s, std::size_t max) {
    // Invalid UTF-8 is never trimmed, so it never counts as blank.
    return !common::trim_unicode_space(s).empty() && s.size() <= max;
  };
  const StoredUser& u = a.user;
  if (!filled(a.token, 4096)) return false;
  // The refresh token may be empty or blank; only its length is bounded.
  if (a.refreshToken && a.refreshToken->size() > 4096) return false;
  if (!filled(u.id, 64)) return false;
  if (!filled(u.email, 320)) return false;
  if (!filled(u.name, 200)) return false;
  // The role has no blank check of its own; role_allowed decides.
  if (u.role.size() > 32) return false;
  if (!role_allowed(u.role, u.extraRoles)) return false;
  if (u.phone && u.phone->size() > 32) return false;
  if (u.avatar && u.avatar->size() > 2048) return false;
  if (u.extraRoles) {
    if (u.extraRoles->size() > 8) return false;
    for (const auto& r : *u.extraRoles)
      if (r.size() > 32) return false;
  }
  // phone, avatar and createdAt may be blank, and isActive is not consulted.
  return true;
}

}  // namespace movark::auth_store
