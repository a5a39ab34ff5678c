#include "platform/os/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/os/fs.h"

extern char** environ;

namespace platform::os {

WaitCancel::WaitCancel() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    read_fd_ = fds[0];
    write_fd_ = fds[1];
  }
}

WaitCancel::~WaitCancel() {
  if (read_fd_ >= 0) ::close(read_fd_);
  if (write_fd_ >= 0) ::close(write_fd_);
}

void WaitCancel::cancel() {
  if (write_fd_ < 0) return;
  char byte = 1;
  // A full pipe already says "cancelled".
  ssize_t ignored = ::write(write_fd_, &byte, 1);
  (void)ignored;
}

bool WaitCancel::cancelled() const {
  if (read_fd_ < 0) return false;
  pollfd p{read_fd_, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

Process& Process::operator=(Process&& other) noexcept {
  pid_ = other.pid_;
  other.pid_ = -1;
  return *this;
}

namespace {

uint32_t exit_code_of(int status) {
  if (WIFEXITED(status)) return static_cast<uint32_t>(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return 0xC0000000u + static_cast<uint32_t>(WTERMSIG(status));
  return 0xC0000000u;
}

// Reaps the process if it has ended; answers whether it had.
Result<bool> try_reap(pid_t pid, uint32_t& code) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return make_error(os_error_text(errno));
  if (r == 0) return false;
  code = exit_code_of(status);
  return true;
}

}  // namespace

Result<uint32_t> Process::wait(const WaitCancel* cancel) {
  if (pid_ < 0) return make_error(os_error_text(ECHILD));
  uint32_t code = 0;
  // A process descriptor turns readable when the process ends, so one poll
  // waits for the process and the cancel pipe at once. Kernels without it
  // get a short polling loop instead.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  for (;;) {
    auto reaped = try_reap(pid_, code);
    if (!reaped) {
      if (pidfd >= 0) ::close(pidfd);
      return make_error(reaped.error());
    }
    if (*reaped) {
      if (pidfd >= 0) ::close(pidfd);
      pid_ = -1;
      return code;
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (cancel && cancel->fd() >= 0) fds[count++] = {cancel->fd(), POLLIN, 0};
    if (pidfd >= 0) fds[count++] = {pidfd, POLLIN, 0};
    int rc = ::poll(fds, count, pidfd >= 0 ? -1 : 50);
    if (rc < 0 && errno != EINTR) {
      int err = errno;
      if (pidfd >= 0) ::close(pidfd);
      return make_error(os_error_text(err));
    }
    if (cancel && cancel->cancelled()) {
      if (pidfd >= 0) ::close(pidfd);
      return make_error(os_error_text(ECANCELED));
    }
  }
}

Result<Process> start_process(const std::filesystem::path& program,
                              const std::vector<std::string>& args) {
  std::string path = program.string();
  std::vector<char*> argv;
  argv.push_back(path.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A program written a moment ago can be briefly "busy" while another
  // thread's fork still holds the writer's descriptor; that passes.
  int rc = 0;
  pid_t pid = -1;
  for (int attempt = 0; attempt < 20; ++attempt) {
    rc = ::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != ETXTBSY) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  if (rc != 0) return make_error(os_error_text(rc));
  return Process(pid);
}

uint32_t current_process_id() { return static_cast<uint32_t>(::getpid()); }

}  // namespace platform::os
