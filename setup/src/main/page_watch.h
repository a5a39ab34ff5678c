#pragma once
// What the setup window does when the engine's process behind its page ends.
// While an install runs, a fresh setup page would offer "Install" again and
// lose the install's end, so the window shows its built-in page instead; the
// install runs on and the built-in page shows its end. Otherwise the window
// recovers as every window does (reload, then the built-in crash page).
//
// The built-in pages speak the language the page showed: the page keeps it
// in its address ("#lang=tr"), read from each of its commands. The engine
// forgets the address once the page's process has ended.

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/app.h"
#include "platform/core/scheme.h"
#include "setup/config/setup_context.h"
#include "setup/config/stopped_page.h"
#include "setup/src/main/commands.h"

namespace movark::setup {

// The language the address `url` names ("…#lang=az"), if any.
std::optional<std::string_view> address_language(std::string_view url);
// The system's language as the engine tells it to the page (LANGUAGE,
// LC_ALL, LC_MESSAGES, LANG in turn).
std::string_view system_language();

class PageWatch {
 public:
  PageWatch() : lang_(system_language()) {}

  // The page at `page_url` called a command (UI thread).
  void page_called(std::string_view page_url);

  // The window's page process ended (UI thread): answers true when it has
  // shown the built-in install page, false to leave the recovery to the window.
  bool page_process_ended(platform::Window& window, const InstallSlot& slot);

  // The install ended with `result` (any thread); a built-in install page
  // shows the end.
  void install_ended(platform::App& app, const platform::Result<void>& result);

  // The built-in page or its style sheet at `path`; none for any other path.
  std::optional<platform::SchemeResponse> serve(std::string_view path) const;

 private:
  mutable std::mutex state_mutex_;  // guards every member below
  std::string lang_;
  StoppedPageKind install_kind_ = StoppedPageKind::Installing;
  std::string install_error_;
  std::optional<std::string> shown_in_;  // the window showing the install page while it runs
};

}  // namespace movark::setup
