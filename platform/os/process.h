#pragma once
// Processes: CreateProcessW, WaitForSingleObject, GetExitCodeProcess,
// CloseHandle and GetCurrentProcessId, in Linux terms.
//
// - A process starts with posix_spawn: it inherits the environment, the
//   working directory and the standard streams; argv[0] is the program's path
//   and the arguments follow one by one (no command-line quoting to undo).
//   A program that cannot be executed (missing, not executable) fails the
//   start, as CreateProcessW does.
// - The exit code is the process's exit status; a process ended by signal N
//   reports 0xC0000000 + N, so that it reads as an abnormal end, as an
//   NTSTATUS does on Windows.
// - Closing a process (the destructor, or detach) does not stop it; a process
//   nobody waits for is reaped by the system once this program ends.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace platform::os {

// Ends a wait from another thread. Once cancelled it stays cancelled.
class WaitCancel {
 public:
  WaitCancel();
  ~WaitCancel();
  WaitCancel(const WaitCancel&) = delete;
  WaitCancel& operator=(const WaitCancel&) = delete;

  void cancel();  // safe from any thread
  bool cancelled() const;
  int fd() const { return read_fd_; }  // readable once cancelled

 private:
  int read_fd_ = -1;
  int write_fd_ = -1;
};

class Process {
 public:
  Process() = default;
  explicit Process(pid_t pid) : pid_(pid) {}
  Process(Process&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  Process& operator=(Process&& other) noexcept;
  ~Process() = default;

  pid_t pid() const { return pid_; }

  // Waits without a time limit for the process to end and answers its exit
  // code. A cancelled wait answers an error and leaves the process running.
  Result<uint32_t> wait(const WaitCancel* cancel = nullptr);

  // Forgets the process without waiting (CloseHandle of a running process).
  void detach() { pid_ = -1; }

 private:
  pid_t pid_ = -1;
};

Result<Process> start_process(const std::filesystem::path& program,
                              const std::vector<std::string>& args = {});

uint32_t current_process_id();

}  // namespace platform::os
