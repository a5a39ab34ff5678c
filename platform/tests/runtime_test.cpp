/*
 * Checks that Runtime raises its stop flag before it waits for its workers, both on shutdown and
 * when the app that owns it is destroyed.
 */
#include "platform/core/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/testing/memory_backend.h"

using namespace std::chrono_literals;

namespace {

// Waits for the stop flag, giving up after a minute; answers whether it saw it.
bool wait_for_stop(const platform::Runtime& runtime) {
  // The time limit lets a missing stop flag fail the test instead of hanging it.
  const auto give_up = std::chrono::steady_clock::now() + 60s;
  while (!runtime.stopping()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

}  // namespace

TEST(Runtime, shutdown_raises_the_stop_flag_before_joining_both_pools) {
  platform::Runtime runtime(1, 1);
  std::atomic<int> started{0};
  std::atomic<int> saw_stop{0};
  auto task = [&] {
    ++started;
    if (wait_for_stop(runtime)) ++saw_stop;
  };
  runtime.spawn(task);
  runtime.spawn_blocking(task);
  while (started.load() < 2) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(runtime.stopping());
  // Both tasks are running here. If shutdown joined before raising the flag, they would time out
  // and saw_stop would stay below 2.
  runtime.shutdown();
  EXPECT_TRUE(runtime.stopping());
  EXPECT_EQ(saw_stop.load(), 2);
}

TEST(Runtime, an_app_going_away_stops_its_long_tasks) {
  std::atomic<bool> started{false};
  std::atomic<bool> saw_stop{false};
  {
    platform::Builder builder(std::make_unique<platform::testing::MemoryBackend>());
    builder.identifier("com.example.test");
    auto app = builder.build();
    ASSERT_TRUE(app);
    platform::Runtime& runtime = (*app)->runtime();
    runtime.spawn_blocking([&] {
      started = true;
      saw_stop = wait_for_stop(runtime);
    });
    while (!started) std::this_thread::sleep_for(1ms);
  }  // the app ends here, as when the event loop has returned
  // Destroying the app at the end of the block stopped the blocking task.
  EXPECT_TRUE(saw_stop);
}
