#pragma once
// A valid signed-in session for the session store's tests.

#include <optional>
#include <string>

#include "desktop/src/auth_store/records.h"

namespace movark::testing {

inline auth_store::StoredAuth sample_auth(std::string token = "tok-1",
                                          std::optional<std::string> refresh = "ref-1") {
  auth_store::StoredAuth a;
  a.user.id = "u1";
  a.user.name = "Ada";
  a.user.email = "ada@example.com";
  a.user.role = "admin";
  a.token = std::move(token);
  a.refreshToken = std::move(refresh);
  return a;
}

}  // namespace movark::testing
