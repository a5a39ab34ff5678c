/*
 * One background thread sleeps until the earliest due time, then removes that task and passes it
 * to post_. schedule inserts a task and wakes the thread, so a newly added earlier time is
 * noticed.
 */
#include "platform/core/timer.h"

namespace platform {

// thread_ is declared last, so the loop starts only after the mutex, the map and the flag exist.
TimerQueue::TimerQueue(Post post) : post_(std::move(post)), thread_([this] { loop(); }) {}

TimerQueue::~TimerQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    due_.clear();
  }
  wake_.notify_all();
  thread_.join();
}

void TimerQueue::schedule(std::chrono::milliseconds delay, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    due_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
  }
  wake_.notify_all();
}

void TimerQueue::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (due_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto first = due_.begin();
    // Waking early, from a newer earlier task or a spurious wake, just loops and reads the first
    // entry again.
    if (std::chrono::steady_clock::now() < first->first) {
      wake_.wait_until(lock, first->first);
      continue;
    }
    auto task = std::move(first->second);
    due_.erase(first);
    // post never blocks, so holding the lock here cannot deadlock a scheduler.
    post_(std::move(task));
  }
}

}  // namespace platform
