#pragma once
// One page call: a command name, a JSON object of named arguments, the calling
// window, and a responder that takes exactly one answer from any thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/types.h"

namespace platform {

class App;

// Delivers one answer to the page. Called once, on the UI thread.
using ReplySink = std::function<void(bool ok, const Json& value)>;

class Responder {
 public:
  Responder() = default;
  Responder(App& app, std::string command, ReplySink sink);

  // Each answers at most once; later answers are ignored. Safe from any thread.
  void resolve(Json value) const;
  void reject(std::string message) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

struct Invoke {
  std::string command;
  Json args = Json::object();
  bool bytes_payload = false;  // the page sent raw bytes instead of an object
  std::string window_label;
  std::string page_url;
  Responder responder;
};

// A page-created channel: messages go to the page's callback in order.
class Channel {
 public:
  Channel() = default;
  Channel(App* app, std::string window_label, uint64_t id)
      : app_(app), window_label_(std::move(window_label)), id_(id) {}
  uint64_t id() const { return id_; }
  // Safe from any thread; a message to a page that went away is dropped.
  void send(const Json& message) const;

  // A channel argument is the text "__CHANNEL__:<id>".
  static std::optional<uint64_t> parse_reference(const Json& value);

 private:
  App* app_ = nullptr;
  std::string window_label_;
  uint64_t id_ = 0;
};

}  // namespace platform
