#include "platform/os/opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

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
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return make_error("cannot wait for xdg-open: " + std::string(std::strerror(errno)));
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
