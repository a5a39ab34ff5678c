#pragma once
// The program's start-up registrations on the in-memory backend, with a
// stand-in page server (every request: 404) so that pages count as the
// program's own. Nothing runs until the test starts `t`.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "desktop/config/app_context.h"
#include "desktop/src/main/run_app.h"
#include "platform/os/opener.h"
#include "platform/testing/memory_backend.h"

namespace movark::testing {

struct ShellApp {
  std::shared_ptr<platform::os::RecordingOpener> opener =
      std::make_shared<platform::os::RecordingOpener>();
  std::unique_ptr<config::AppContext> context = config::build_app_context();
  platform::testing::TestApp t{[this](platform::Builder& b) {
    ASSERT_TRUE(shell::configure_app(b, *context, std::make_shared<shell::ControlState>(), "",
                                     shell::ShellServices{opener}));
    b.register_uri_scheme("zozavaza", [](const auto&, auto& r) { r.respond({404, {}, {}}); });
  }};

  platform::testing::MemoryWindowRecord& main() { return *t.backend().window("main"); }
  // The widget window as the tray would open it; needs a started app.
  void open_widget() {
    if (!t.app().create_window({.label = "widget", .url = "zozavaza://localhost/widget.html"}))
      throw std::runtime_error("widget not built");
  }
};

}  // namespace movark::testing
