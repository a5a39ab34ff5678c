#include "platform/os/opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform::os {

Result<void> SystemOpener::open(const std::string& url) {
  // A URL that looks like an option would be read as one by xdg-open.
  if (url.empty() || url.front() == '-') return make_error("refusing to open an option-like URL");
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (rc != 0) return make_error("cannot start xdg-open: " + std::string(std::strerror(rc)));
  // With a desktop's own opener, or with no handler at all, xdg-open answers
  // at once. Without one it runs the browser itself and ends only when the
  // browser does: after a short wait the handler counts as started, and a
  // thread of its own reaps xdg-open later, so the caller (the UI thread, as a
  // rule) is not held for the browser's whole life.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR)
      return make_error("cannot wait for xdg-open: " + std::string(std::strerror(errno)));
    if (std::chrono::steady_clock::now() >= deadline) {
      std::thread([pid] {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  if (WIFEXITED(status))
    return make_error("xdg-open exited with code " + std::to_string(WEXITSTATUS(status)));
  return make_error("xdg-open ended abnormally");
}

Result<void> RecordingOpener::open(const std::string& url) {
  std::lock_guard lock(opened_mutex_);
  opened_.push_back(url);
  if (!failure_.empty()) return make_error(failure_);
  return {};
}

std::vector<std::string> RecordingOpener::opened() const {
  std::lock_guard lock(opened_mutex_);
  return opened_;
}

void RecordingOpener::fail_with(std::string error) {
  std::lock_guard lock(opened_mutex_);
  failure_ = std::move(error);
}

Result<void> open_with_default_handler(const std::string& url) { return SystemOpener().open(url); }

}  // namespace platform::os
