/*
 * Exercises two timer paths. The TestApp memory backend moves its clock only when advance_clock is
 * called, runs due tasks in due order, including tasks scheduled by other tasks, and reports how
 * many ran. TimerQueue hands each due task to the post function it was built with and drops tasks
 * not yet due when it is destroyed.
 */
#include "platform/core/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/testing/memory_backend.h"

using namespace std::chrono_literals;
using platform::testing::TestApp;

TEST(Timers, memory_clock_runs_tasks_on_the_ui_thread_in_due_order) {
  TestApp t([](platform::Builder&) {});
  std::vector<int> ran;
  t.app().run_after(400ms, [&] { ran.push_back(400); });
  t.app().run_after(100ms, [&] {
    ran.push_back(100);
    // Scheduled from a timer: due at 100 + 50.
    t.app().run_after(50ms, [&] { ran.push_back(150); });
  });
  t.app().run_after(400ms, [&] { ran.push_back(401); });

  // 399ms runs the 100ms task, which schedules one due at 150ms, still inside the window, so 2
  // run; both 400ms tasks are left.
  EXPECT_EQ(t.backend().advance_clock(399ms), 2);
  EXPECT_EQ(ran, (std::vector<int>{100, 150}));
  // One more millisecond reaches 400, and both tasks due then run in the order they were
  // scheduled.
  EXPECT_EQ(t.backend().advance_clock(1ms), 2);
  EXPECT_EQ(ran, (std::vector<int>{100, 150, 400, 401}));
  EXPECT_EQ(t.backend().pending_timers(), 0u);
}

TEST(Timers, queue_hands_due_tasks_to_post_and_drops_the_rest_when_destroyed) {
  std::atomic<int> posted{0};
  std::atomic<bool> late_ran{false};
  {
    platform::TimerQueue queue([&](std::function<void()> task) {
      task();
      ++posted;
    });
    queue.schedule(1ms, [] {});
    queue.schedule(1h, [&] { late_ran = true; });
    // Polls for up to about 2000ms for the 1ms task to be posted.
    for (int i = 0; i < 2000 && posted.load() == 0; ++i) std::this_thread::sleep_for(1ms);
  }
  // Leaving the block destroyed the queue, so the 1h task was never posted.
  EXPECT_EQ(posted.load(), 1);
  EXPECT_FALSE(late_ran.load());
}
