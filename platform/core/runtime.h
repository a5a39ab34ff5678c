#pragma once
// The async run time: a worker pool for tasks and a blocking pool for work
// that waits on I/O, the network or processes. Both are joined when the run
// time ends.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class Runtime {
 public:
  Runtime(std::size_t workers, std::size_t blocking);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Never blocks the caller.
  void spawn(std::function<void()> task);
  void spawn_blocking(std::function<void()> task);
  // Raises the stop flag, then waits for running tasks to end.
  void shutdown();
  // True once shutdown began: long transfers poll it and end early so that
  // quitting never waits for them (any thread).
  bool stopping() const { return stopping_.load(std::memory_order_acquire); }

 private:
  struct Pools;
  std::unique_ptr<Pools> pools_;
  std::atomic<bool> stopping_{false};
};

}  // namespace platform
