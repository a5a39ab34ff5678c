#pragma once
// The one signed-in session of the program, held for the page.
//
// Lock order: `auth_lock` before `session_mutex`, never the other way.
// `session_mutex` is held only to copy, replace or take out the record, never
// across file access, a request or a wait. `auth_lock` serialises auth_set,
// auth_refresh and auth_logout in the order in which the page's calls arrived.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "desktop/src/auth_store/fifo_lock.h"
#include "desktop/src/auth_store/records.h"

namespace movark {

struct AuthState {
  // Absent: nobody is signed in. A present record passed stored_auth_is_valid.
  std::optional<auth_store::StoredAuth> session;
  std::mutex session_mutex;  // guards `session`
  auth_store::FifoLock auth_lock;
  // Counts the sessions installed by auth_set.
  std::atomic<std::uint64_t> session_generation{0};
  // Set once a failure to seal a session has been logged.
  std::atomic<bool> seal_failure_logged{false};

  std::optional<auth_store::StoredAuth> copy_session() {
    std::lock_guard<std::mutex> lk(session_mutex);
    return session;
  }
  void install(auth_store::StoredAuth record) {
    std::lock_guard<std::mutex> lk(session_mutex);
    session = std::move(record);
  }
  std::optional<auth_store::StoredAuth> take_session() {
    std::lock_guard<std::mutex> lk(session_mutex);
    std::optional<auth_store::StoredAuth> out = std::move(session);
    session.reset();
    return out;
  }
};

}  // namespace movark
