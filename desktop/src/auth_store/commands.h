#pragma once
// Session commands of the page: auth_get, auth_set, device_label, and the
// start-up fill of the session state.
//
// Task commands (auth_set here; auth_refresh and auth_logout in auth_refresh)
// are started by their *_command function, which the dispatcher calls on the
// UI thread as the call arrives: it never blocks, it queues the call on
// `auth_lock` in arrival order, and the work runs on the async run time. The
// reply is called exactly once, from any thread.

#include <functional>
#include <string>

#include "desktop/src/auth_store/auth_file.h"
#include "desktop/src/auth_store/auth_state.h"
#include "desktop/src/auth_store/fifo_lock.h"
#include "desktop/src/auth_store/records.h"
#include "platform/core/app.h"
#include "platform/core/types.h"

namespace movark::auth_store {

using Reply = std::function<void(platform::Json)>;

// {"ok": ok}
platform::Json write_ok_reply(bool ok);

// Copies the user, the token and whether a refresh token is held; null when signed out.
platform::Json auth_get(AuthState& state);

// The IPC argument `payload` of auth_set.
platform::Result<StoredAuth> stored_auth_from_value(const platform::Json& payload);

// Answers {"ok":false} at once for an invalid record or one too large for
// auth.bin; otherwise, in turn, writes auth.bin, installs the record and
// answers {"ok":true}.
void auth_set_command(const FifoLock::Schedule& schedule, AuthState& state, SessionFile file,
                      StoredAuth record, Reply reply);
void auth_set_command(platform::App& app, AuthState& state, StoredAuth record, Reply reply);

// Start-up: installs the stored session, if any (set-up hook, UI thread).
void load_session_at_start(const SessionFile& file, AuthState& state);

// "Windows · <computer name>", at most 64 characters; null when there is no usable name.
platform::Json device_label();
platform::Json device_label_from(const platform::Result<std::string>& computer_name);

// The run time's worker pool as a scheduler for auth_lock.
FifoLock::Schedule runtime_schedule(platform::App& app);
// Its blocking pool, for turns that wait on the service.
FifoLock::Schedule blocking_schedule(platform::App& app);

}  // namespace movark::auth_store
