#pragma once
// The async run time: a worker pool for tasks and a blocking pool for work
// that waits on I/O or processes. Both are joined when the run time ends.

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
  // Stops taking work and waits for running tasks to end.
  void shutdown();

 private:
  struct Pools;
  std::unique_ptr<Pools> pools_;
};

}  // namespace platform
