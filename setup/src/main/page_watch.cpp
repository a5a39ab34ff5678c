/*
 * Tracks the page's language and the install's end, so that the setup window can show a built-in
 * page when its engine process dies. Each command records the language from the page address. A
 * process ending during an install navigates to the built-in install page and remembers that
 * window. install_ended later reloads that window on the main thread. serve renders the built-in
 * pages from this state under the mutex.
 */
#include "setup/src/main/page_watch.h"

#include <cstdlib>

namespace movark::setup {

namespace {

std::string own_url(std::string_view path) {
  return std::string(kScheme) + "://localhost" + std::string(path);
}

// "az_AZ.UTF-8", "tr-TR", "en": the language part decides.
std::string_view language_of_tag(std::string_view tag) {
  // find_first_of gives npos when there is no separator, and substr then keeps the whole tag.
  tag = tag.substr(0, tag.find_first_of("_-.@:"));
  return setup_language(tag);
}

}  // namespace

std::string_view system_language() {
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, and the next one is tried; with none set, the answer is
    // "en".
    if (value && *value) return language_of_tag(value);
  }
  return "en";
}

std::optional<std::string_view> address_language(std::string_view url) {
  auto hash = url.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  std::string_view fragment = url.substr(hash + 1);
  while (!fragment.empty()) {
    auto amp = fragment.find('&');
    std::string_view pair = fragment.substr(0, amp);
    // Only the first lang= pair counts; "#x=1&lang=tr" gives setup_language("tr").
    if (pair.starts_with("lang=")) return setup_language(pair.substr(5));
    if (amp == std::string_view::npos) break;
    fragment.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

void PageWatch::page_called(std::string_view page_url) {
  auto lang = address_language(page_url);
  // An address without a language keeps the last one known.
  if (!lang) return;
  std::lock_guard lock(state_mutex_);
  lang_ = std::string(*lang);
}

bool PageWatch::page_process_ended(platform::Window& window, const InstallSlot& slot) {
  const std::string url = window.url();
  // A window already on the built-in install page is shown it again after a later crash, even when
  // no install runs.
  const bool on_install_page = url.starts_with(own_url(kInstallStoppedPath));
  {
    std::lock_guard lock(state_mutex_);
    if (auto lang = address_language(url)) lang_ = std::string(*lang);
    if (!slot.running() && !on_install_page) return false;
    // Only a running install resets the page to Installing and claims the window; once the install
    // has ended, its end state is kept.
    if (slot.running()) {
      install_kind_ = StoppedPageKind::Installing;
      install_error_.clear();
      shown_in_ = window.label();
    }
  }
  // Its own process ended too: show it again, with the install's state as it is now.
  window.navigate(own_url(kInstallStoppedPath));
  return true;
}

void PageWatch::install_ended(platform::App& app, const platform::Result<void>& result) {
  std::optional<std::string> label;
  {
    std::lock_guard lock(state_mutex_);
    install_kind_ = result ? StoppedPageKind::Installed : StoppedPageKind::InstallFailed;
    install_error_ = result ? std::string() : result.error();
    // Taking shown_in_ means a window is navigated for at most one install end.
    label = std::move(shown_in_);
    shown_in_.reset();
  }
  if (!label) return;
  // The window is looked up by label on the main thread. One that is gone, or has left the
  // built-in page, is left alone.
  app.run_on_main_thread([&app, label = *label] {
    platform::Window* window = app.get_window(label);
    if (window && window->url().starts_with(own_url(kInstallStoppedPath)))
      window->navigate(own_url(kInstallStoppedPath));
  });
}

std::optional<platform::SchemeResponse> PageWatch::serve(std::string_view path) const {
  // A query is dropped, so the built-in path followed by "?x" is served as that path.
  path = path.substr(0, path.find('?'));
  std::string body;
  const char* type = "text/html; charset=utf-8";
  if (path == kInstallStoppedPath) {
    std::lock_guard lock(state_mutex_);
    body = stopped_page_html(install_kind_, lang_, install_error_);
  } else if (path == kCrashedPath) {
    std::lock_guard lock(state_mutex_);
    body = stopped_page_html(StoppedPageKind::Crashed, lang_);
  } else if (path == kStoppedStylePath) {
    body = stopped_page_css();
    type = "text/css; charset=utf-8";
  } else {
    return std::nullopt;
  }
  platform::SchemeResponse response;
  response.headers = {{"Content-Type", type}};
  // No script of any kind: the page must live without anyone to answer it.
  if (path != kStoppedStylePath)
    response.headers.emplace_back("Content-Security-Policy",
                                  "default-src 'none'; style-src 'self'; img-src 'self'");
  response.body.assign(body.begin(), body.end());
  return response;
}

}  // namespace movark::setup
