/*
 * Carries out the page's session commands over AuthState and the session file. auth_get copies the
 * record under the session mutex. auth_set checks the record before queuing, then writes auth.bin
 * and installs the record inside its turn on auth_lock. Start-up installs whatever
 * load_stored_auth returns without taking the lock, and device_label turns the computer name into
 * a bounded label.
 */
#include "desktop/src/auth_store/commands.h"

#include "desktop/src/common/utf8.h"
#include "platform/os/computer_name.h"

namespace movark::auth_store {

using platform::Json;

Json write_ok_reply(bool ok) { return Json{{"ok", ok}}; }

Json auth_get(AuthState& state) {
  auto held = state.copy_session();
  if (!held) return nullptr;
  // The refresh token itself stays in the process; the page learns only whether one is held.
  return Json{{"user", stored_user_to_json(held->user)},
              {"token", held->token},
              {"canRefresh", held->refreshToken.has_value()}};
}

platform::Result<StoredAuth> stored_auth_from_value(const Json& payload) {
  return stored_auth_from_json(payload);
}

void auth_set_command(const FifoLock::Schedule& schedule, AuthState& state, SessionFile file,
                      StoredAuth record, Reply reply) {
  // Serialised once, so the size check measures exactly the text that is sealed later.
  std::string plain = stored_auth_to_json(record);
  // A session start-up could not read back would sign the user out at the next start.
  if (!stored_auth_is_valid(record) || !fits_auth_file(plain)) {
    reply(write_ok_reply(false));
    return;
  }
  state.auth_lock.lock(schedule, [&state, file = std::move(file), record = std::move(record),
                                  plain = std::move(plain),
                                  reply = std::move(reply)](FifoLock::Guard guard) mutable {
    // write_auth_file's result is discarded: after a failed write the record is still installed
    // and the reply is still ok.
    state.session_generation.fetch_add(1);
    (void)write_auth_file(file, plain);
    state.install(std::move(record));
    // Released before replying, so the next queued call is handed on without waiting for the
    // reply.
    guard.release();
    reply(write_ok_reply(true));
  });
}

FifoLock::Schedule runtime_schedule(platform::App& app) {
  return [&app](std::function<void()> task) { app.runtime().spawn(std::move(task)); };
}

FifoLock::Schedule blocking_schedule(platform::App& app) {
  return [&app](std::function<void()> task) { app.runtime().spawn_blocking(std::move(task)); };
}

void auth_set_command(platform::App& app, AuthState& state, StoredAuth record, Reply reply) {
  auth_set_command(runtime_schedule(app), state, session_file(app), std::move(record),
                   std::move(reply));
}

void load_session_at_start(const SessionFile& file, AuthState& state) {
  if (auto stored = load_stored_auth(file)) state.install(std::move(*stored));
}

Json device_label_from(const platform::Result<std::string>& computer_name) {
  if (!computer_name || computer_name->empty()) return nullptr;
  auto decoded = common::decode_utf8(*computer_name);
  if (!decoded) return nullptr;
  const std::u32string_view name = common::trim_unicode_space(*decoded);
  if (name.empty()) return nullptr;
  std::u32string label = U"Windows \u00B7 ";
  label += name;
  // Counts code points: the prefix takes 10, so a 60-character name gives 70 and is cut to the
  // name's first 54.
  if (label.size() > 64) label.resize(64);
  return common::encode_utf8(label);
}

Json device_label() { return device_label_from(platform::os::computer_name()); }

}  // namespace movark::auth_store
