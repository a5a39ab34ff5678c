/*
 * Two asio thread pools, sized at construction, run posted tasks: spawn feeds the worker pool and
 * spawn_blocking feeds the blocking pool. shutdown raises the stop flag before joining both pools,
 * so running tasks can see stopping() and end early.
 */
#include "platform/core/runtime.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>
#include <exception>

namespace platform {

struct Runtime::Pools {
  Pools(std::size_t workers, std::size_t blocking) : worker(workers), blocking_pool(blocking) {}
  asio::thread_pool worker;
  asio::thread_pool blocking_pool;
};

Runtime::Runtime(std::size_t workers, std::size_t blocking)
    : pools_(std::make_unique<Pools>(workers, blocking)) {}

Runtime::~Runtime() { shutdown(); }

namespace {
// A task's exception must not end the process; each task answers its own caller.
std::function<void()> guarded(std::function<void()> task) {
  // A caught exception is dropped without a trace, so each task must answer its caller before it
  // can throw.
  return [task = std::move(task)] {
    try {
      task();
    } catch (...) {
    }
  };
}
}  // namespace

void Runtime::spawn(std::function<void()> task) {
  asio::post(pools_->worker, guarded(std::move(task)));
}

void Runtime::spawn_blocking(std::function<void()> task) {
  asio::post(pools_->blocking_pool, guarded(std::move(task)));
}

void Runtime::shutdown() {
  stopping_.store(true, std::memory_order_release);
  pools_->worker.join();
  pools_->blocking_pool.join();
}

}  // namespace platform
